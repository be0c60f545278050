#pragma once

#include "messaging/records/ThreadSummary.h"

#include <QDateTime>
#include <QTimeZone>

namespace ostrane {

/// One run of threads of the list under one day title.
struct ThreadGroup {
    /// "Today", "Yesterday", "Earlier this week" or "Older".
    QString label;
    QList<ThreadSummary> threads;
    bool operator==(const ThreadGroup &) const = default;
};

/// The day groups and row times of the thread list, reckoned in the account's time zone (not
/// the computer's). Pure; any thread.
class ThreadGroups
{
public:
    ThreadGroups() = delete;

    /// The threads in input order, cut into runs of one day title each; the same title can head
    /// two runs when the input interleaves (pinned threads come first). Weeks start on Monday.
    static QList<ThreadGroup> group(const QList<ThreadSummary> &threads, const QTimeZone &zone, const QDateTime &now);
    /// The day title of one server timestamp; an unreadable one is "Older".
    static QString dayTitle(const QString &timestamp, const QTimeZone &zone, const QDateTime &now);
    /// The time of day for a timestamp of today, else the abbreviated month and day ("Dec 14");
    /// empty for an unreadable timestamp.
    static QString threadTimeText(const QString &timestamp, const QTimeZone &zone, const QDateTime &now);
};

} // namespace ostrane
