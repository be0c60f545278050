/*
 * Reduces the row frames reported by a list to one time span of the call, through the smallest and
 * largest offset in view.
 */
#include "transcript/lines/VisibleStretch.h"

#include <algorithm>

namespace ostrane {

std::optional<TranscriptPage::HoldSpan> visibleStretch(const QList<CallTranscript::Line> &lines,
                                                       const QList<RowFrame> &frames, qreal height)
{
    constexpr qreal margin = 10;
    if (height <= 0)
        return std::nullopt;
    std::optional<qsizetype> first;
    std::optional<qsizetype> last;
    for (const RowFrame &frame : frames) {
        // At height 400, a row ending at 10 or starting at 390 does not count.
        if (frame.bottom <= margin || frame.top >= height - margin)
            continue;
        // Frames may come in any order.
        first = std::min(first.value_or(frame.row), frame.row);
        last = std::max(last.value_or(frame.row), frame.row);
    }
    if (!first || *first < 0 || *last >= lines.size())
        return std::nullopt;
    return TranscriptPage::HoldSpan{.startMs = lines[*first].start_ms, .endMs = lines[*last].end_ms};
}

} // namespace ostrane
