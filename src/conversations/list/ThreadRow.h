#pragma once

#include <QString>

#include <memory>

namespace ostrane {

/// The words of one thread's row, worked out from a thread summary and the list's inputs; every
/// row made from the same version of the thread shares them.
struct ThreadWords {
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
    bool operator==(const ThreadWords &) const = default;
};

/// One row of the thread list as the screen draws it: the thread's words and the list's marks;
/// identified by the thread's id. Rows sharing their words differ at most in the marks.
struct ThreadRow {
    QString id;
    std::shared_ptr<const ThreadWords> words = noWords();
    /// The open thread.
    bool selected = false;
    /// Outside multi-select: -1; else 1 when chosen, 0 when not.
    int chosen = -1;

    /// The words of a row made empty, shared by all such rows.
    static const std::shared_ptr<const ThreadWords> &noWords()
    {
        static const auto none = std::make_shared<const ThreadWords>();
        return none;
    }
    bool operator==(const ThreadRow &other) const
    {
        return id == other.id && selected == other.selected && chosen == other.chosen
            && (words == other.words || *words == *other.words);
    }
};

} // namespace ostrane
