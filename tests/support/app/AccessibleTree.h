#pragma once

#include <QDBusConnection>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>

namespace ostrane::test {

/// The controls of another process's windows as a screen reader finds them: its accessibility
/// tree, read over the session's accessibility bus (AT-SPI). A walk finds a control by what it
/// says (its accessible name), wherever the layout has put it, and asks where it is now.
class AccessibleTree
{
public:
    /// One element of the tree, as the search sees it.
    struct Element {
        QString name;
        /// The element's place in the window, in the window's own coordinates.
        QRect extents;
        /// Whether it has the keyboard.
        bool focused = false;
    };
    using Match = std::function<bool(const Element &)>;

    /// Reads the tree of the process `processId`. isReady() is false, with why() set, when the
    /// session has no accessibility bus.
    explicit AccessibleTree(qint64 processId);
    /// The address of the session's accessibility bus, which asking starts when it is not running
    /// yet (as a screen reader's start does); empty when the session has none.
    static QString busAddress();
    bool isReady() const { return m_ready; }
    QString why() const { return m_why; }

    /// The first showing element (breadth first, so outer controls before the ones inside them)
    /// that `match` takes, waiting up to `timeoutMs` for one to appear; none: an empty element.
    Element waitFor(const Match &match, int timeoutMs = 15000);

    /// Whether no showing element is one `match` takes, waiting up to `timeoutMs` for the last
    /// to go.
    bool waitForNone(const Match &match, int timeoutMs = 15000);

    /// The innermost showing element that has the keyboard, once `match` takes it, waiting up
    /// to `timeoutMs`; else the one that has it then (empty when none has it), for the failure
    /// message.
    Element waitForFocus(const Match &match, int timeoutMs = 5000);

    /// Clicks the middle of the first showing element that `match` takes, in the X window
    /// `window` (the process's top-level window), once it appears; false when none did (and
    /// then the tree it saw goes to the log).
    bool click(quint64 window, const Match &match, int timeoutMs = 15000);

    /// For a failure message: how many searches the last wait made and how long they took, then
    /// the whole tree as it is now, one element a line, indented by depth, with its place in the
    /// window (hidden ones said so, and not opened).
    QString seen() const;

    /// Every showing element that `match` takes, breadth first, as the tree is now.
    QList<Element> showing(const Match &match) const;

    /// Matches an element whose name starts with `start` (and ends with `end` when given).
    static Match named(const QString &start, const QString &end = {});
    /// Matches an element with exactly this name.
    static Match exactly(const QString &name);
    /// Matches what `match` takes inside the place of `outer` (a control of one row).
    static Match within(const Element &outer, const Match &match);

private:
    /// The process's name on the accessibility bus, or empty while it has none.
    QString service() const;
    /// Searches for what `find` takes (the last one with `last`) until `done` takes what was
    /// found, for up to `timeoutMs`; what was found last.
    Element waitUntil(const Match &find, bool last, const Match &done, int timeoutMs);
    /// An element as a walk meets it.
    struct Visit {
        Element element;
        int depth = 0;
        bool showing = false;
    };
    /// What the searches of the last wait cost.
    struct Searches {
        int count = 0;
        qint64 longestMs = 0;
        qint64 waitedMs = 0;
    };
    /// Hands each showing element to `visit` (breadth first) until it returns true; with
    /// `hiddenToo`, the hidden ones as well, whose children it leaves.
    void walk(const QString &service, bool hiddenToo, const std::function<bool(const Visit &)> &visit) const;
    /// The first element (breadth first) that `match` takes; with `last`, the last one.
    Element search(const QString &service, const Match &match, bool last = false) const;

    qint64 m_processId = 0;
    QDBusConnection m_bus;
    bool m_ready = false;
    QString m_why;
    Searches m_searches;
};

} // namespace ostrane::test
