#pragma once

#include "history/transcript/CallTranscript.h"
#include "history/transcript/TranscriptPage.h"

#include <QList>

#include <optional>

namespace ostrane {

/// Where one built row of the transcript's list stands in the list's visible area: its offset
/// among the shown lines, its top and its bottom (points, 0 at the top of the visible area).
struct RowFrame {
    qsizetype row = 0;
    qreal top = 0;
    qreal bottom = 0;
    bool operator==(const RowFrame &) const = default;
};

/// The stretch of the call that the list shows: from the start of the first to the end of the
/// last row that reaches more than 10 points into a visible area `height` high. None when no
/// row does (or the height is not known yet), or when a row lies beyond `lines` (a frame left
/// from a longer list).
std::optional<TranscriptPage::HoldSpan> visibleStretch(const QList<CallTranscript::Line> &lines,
                                                       const QList<RowFrame> &frames, qreal height);

} // namespace ostrane
