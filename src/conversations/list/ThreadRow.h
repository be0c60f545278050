#pragma once

#include <QString>

namespace ostrane {

/// One row of the thread list as the screen draws it, worked out from a thread summary and the
/// list's state; identified by the thread's id.
struct ThreadRow {
    QString id;
    /// The day title of the run of rows the thread belongs to.
    QString group;
    QString title;
    /// The last text's preview, or the matching text while searching.
    QString preview;
    QString time;
    /// The number subtitle, the company number, "Group text" and "Done" (while searching).
    QString detail;
    QString assignee;
    QString status;
    bool unread = false;
    bool pinned = false;
    bool groupText = false;
    /// The open thread.
    bool selected = false;
    /// Outside multi-select: -1; else 1 when chosen, 0 when not.
    int chosen = -1;
    bool operator==(const ThreadRow &) const = default;
};

} // namespace ostrane
