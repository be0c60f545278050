#pragma once

#include "history/records/CallOptions.h"
#include "history/records/CallRecord.h"
#include "history/words/Connection.h"
#include "history/words/TimelineRow.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ostrane {
struct CallSummary;
}

/// The words of a call's timeline.
namespace ostrane::CallWords {

/// The row of `events[index]`; reads and updates the phase carried from row to row (absent
/// at the start).
TimelineRow timelineRow(const CallRecord::Event &event, qsizetype index, const CallSummary &summary,
                        const QList<Connection> &connections, std::optional<TimelineRow::Phase> &phase,
                        const QList<CallRecord::Event> &events);

/// The sentence of one event; `viaNumber` is the company number an inbound call dialled.
QString eventWords(const CallRecord::Event &event, const QList<CallOptions::Line> &extensions, const QString &viaNumber,
                   const QList<Connection> &connections, const QHash<QString, QString> &names);

/// "Rang for 45 s", "Talked for 3:00", …; empty below one second.
QString phaseText(TimelineRow::Phase phase, qint64 seconds);

/// A number or extension in a timeline sentence: the extension's name, "Ext 204", or the
/// formatted number.
QString refName(const QString &text, const QList<CallOptions::Line> &extensions);

} // namespace ostrane::CallWords
