#pragma once

#include "messaging/records/ThreadSummary.h"

namespace ostrane {

/// The server's counts of threads per filter.
struct ThreadCounts {
    qint64 unassigned = 0;
    qint64 mine = 0;
    qint64 open = 0;
    qint64 blocked = 0;
    bool operator==(const ThreadCounts &) const = default;
};
OSTRANE_JSON_RECORD(ThreadCounts, unassigned, mine, open, blocked)

/// The reply of the thread list (list and search mode), a whole body.
struct ThreadPage {
    QList<ThreadSummary> data;
    std::optional<QString> next_cursor;
    ThreadCounts counts;
    /// Listed ahead of `data` by the store.
    QList<ThreadSummary> pinned;
    bool operator==(const ThreadPage &) const = default;
};
OSTRANE_JSON_RECORD(ThreadPage, data, next_cursor, counts, pinned)

} // namespace ostrane
