#pragma once

#include "history/handled/HandledTable.h"

#include <QHash>
#include <QList>
#include <QStringView>

#include <map>
#include <optional>

namespace ostrane {

/// The callers waiting for a call back, kept up to date call by call: a call added or taken
/// away costs the calls of its own number, not the whole history. The one home of the rule
/// waitingCallers() states; reading the waiting callers costs what is read. A plain value; any
/// thread, one at a time.
class WaitingCallerFold
{
public:
    /// A call as the rule reads it.
    struct Call {
        /// The code of its number's key (numberKeyCode()).
        qint64 key = 0;
        /// The start in milliseconds since the epoch; none counts as the distant past.
        std::optional<qint64> at;
        /// The call's place in the list: calls of one instant keep this order. Unique.
        qint64 order = 0;
        bool outgoing = false;
        bool missed = false;
        /// Its number is neither an extension nor a service number.
        bool callable = false;
    };
    /// A call of the other side's `number`.
    static Call call(QStringView number, std::optional<qint64> at, bool outgoing, bool missed, qint64 order);

    /// Adds a call (its order not held already).
    void add(const Call &call);
    /// Takes away the call added with that key and order; nothing when none was.
    void remove(qint64 key, qint64 order);
    /// Every caller read again against these marks.
    void setHandled(const HandledTable &handled);
    void clear();

    /// How many callers wait.
    qsizetype count() const { return qsizetype(m_ranked.size()); }
    /// The first `limit` waiting callers (all when negative), the one with the most recent
    /// call first, each as the orders of its unbroken run of missed incoming calls since its
    /// last mark, newest first (the first is its newest call: its number is the caller's).
    QList<QList<qint64>> first(qsizetype limit) const;

private:
    /// Where a number's newest call stands among all calls: newest first, calls without a time
    /// last, ties in list order.
    struct Rank {
        bool timed = false;
        qint64 at = 0;
        qint64 order = 0;
        bool operator<(const Rank &other) const;
    };
    struct Group {
        /// Its calls, newest first (the order of Rank).
        QList<Call> calls;
        /// Its mark in milliseconds since the epoch, if it has one.
        std::optional<qint64> mark;
        /// Under which it is ranked while it waits.
        std::optional<Rank> ranked;
    };
    static Rank rankOf(const Call &call) { return Rank{call.at.has_value(), call.at.value_or(0), call.order}; }
    /// The mark of a number key (by its code) in milliseconds since the epoch, if it has one.
    std::optional<qint64> markOf(qint64 key) const;
    /// The calls after the group's mark, newest first: a head of its calls.
    static qsizetype unmarked(const Group &group);
    /// Ranks the group again after a change of its calls or mark.
    void rerank(qint64 key, Group &group);

    /// By the code of their number key.
    QHash<qint64, Group> m_groups;
    /// The waiting groups by their newest unmarked call, with their keys.
    std::map<Rank, qint64> m_ranked;
    HandledTable m_handled;
    /// m_handled's marks by the codes of their keys.
    QHash<qint64, qint64> m_marks;
};

} // namespace ostrane

// A call moves in memory as its bytes do.
Q_DECLARE_TYPEINFO(ostrane::WaitingCallerFold::Call, Q_PRIMITIVE_TYPE);
