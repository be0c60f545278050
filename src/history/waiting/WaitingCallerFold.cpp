/*
 * Keeps the calls of each number sorted newest first and, beside them, an ordered map of the
 * numbers that wait. add(), remove() and setHandled() change the groups and leave it to rerank()
 * to bring the map in line. first() then only walks the map and reads the head of each group. The
 * two must stay in step: each key in m_ranked needs its group in m_groups, and a group's `ranked`
 * must equal its entry in the map.
 */
#include "history/waiting/WaitingCallerFold.h"

#include "foundation/phone/NumberKey.h"
#include "foundation/phone/NumberPatterns.h"

#include <algorithm>

namespace ostrane {

bool WaitingCallerFold::Rank::operator<(const Rank &other) const
{
    if (timed != other.timed)
        return timed;
    if (timed && at != other.at)
        return at > other.at;
    // At equal times order 1 comes before order 5. As orders are unique, two groups cannot share a
    // rank and overwrite each other in the map.
    return order < other.order;
}

WaitingCallerFold::Call WaitingCallerFold::call(QStringView number, std::optional<qint64> at, bool outgoing,
                                                bool missed, qint64 order)
{
    return {.key = numberKeyCode(number),
            .at = at,
            .order = order,
            .outgoing = outgoing,
            .missed = missed,
            // Read only for the incoming missed calls that can make a caller wait.
            .callable = !outgoing && missed && !isExtensionOrSpecialNumber(number)};
}

void WaitingCallerFold::add(const Call &call)
{
    const qint64 key = call.key;
    auto found = m_groups.find(key);
    // A new group takes its mark from the current marks; setHandled() refreshes it when they
    // change.
    if (found == m_groups.end())
        found = m_groups.insert(key, Group{.calls = {}, .mark = markOf(key), .ranked = std::nullopt});
    QList<Call> &calls = found->calls;
    // Pages come older than the calls before them: the place is nearly always the end.
    const Rank rank = rankOf(call);
    auto at = calls.end();
    if (!calls.isEmpty() && rank < rankOf(calls.constLast()))
        at = std::upper_bound(calls.begin(), calls.end(), rank,
                              [](const Rank &r, const Call &c) { return r < rankOf(c); });
    // Only a call that comes first can change whether and where its number waits.
    const bool newest = at == calls.begin();
    // The insertion can invalidate `at`, so `newest` is worked out before it.
    calls.insert(at, call);
    if (newest)
        rerank(key, *found);
}

void WaitingCallerFold::remove(qint64 key, qint64 order)
{
    const auto found = m_groups.find(key);
    if (found == m_groups.end())
        return;
    const auto call =
        std::find_if(found->calls.cbegin(), found->calls.cend(), [order](const Call &c) { return c.order == order; });
    if (call == found->calls.cend())
        return;
    found->calls.erase(call);
    // Must run before the group is erased: it takes the old rank out of m_ranked, which would
    // otherwise lead first() to a group that is gone.
    rerank(key, *found);
    if (found->calls.isEmpty())
        m_groups.erase(found);
}

void WaitingCallerFold::setHandled(const HandledTable &handled)
{
    if (handled == m_handled)
        return;
    m_handled = handled;
    m_marks.clear();
    for (auto mark = handled.byKey().cbegin(); mark != handled.byKey().cend(); ++mark)
        m_marks.insert(codeOfNumberKey(mark.key()), mark->toMSecsSinceEpoch());
    m_ranked.clear();
    for (auto group = m_groups.begin(); group != m_groups.end(); ++group) {
        // The map was emptied above, so the stored rank no longer stands for an entry. The mark
        // must be renewed before rerank() reads it.
        group->ranked.reset();
        group->mark = markOf(group.key());
        rerank(group.key(), *group);
    }
}

// The marks stay, so calls added afterwards are still measured against them.
void WaitingCallerFold::clear()
{
    m_groups.clear();
    m_ranked.clear();
}

std::optional<qint64> WaitingCallerFold::markOf(qint64 key) const
{
    const auto mark = m_marks.constFind(key);
    return mark == m_marks.cend() ? std::nullopt : std::optional(*mark);
}

qsizetype WaitingCallerFold::unmarked(const Group &group)
{
    if (!group.mark)
        return group.calls.size();
    // A call at or before the mark is left out, and so is one without a time.
    const auto past = std::find_if(group.calls.cbegin(), group.calls.cend(),
                                   [&group](const Call &call) { return !call.at || *call.at <= *group.mark; });
    // The calls are sorted newest first, so all after the first one found are left out too: times
    // 3000, 2000 and 1000 with a mark at 2000 leave 1.
    return past - group.calls.cbegin();
}

void WaitingCallerFold::rerank(qint64 key, Group &group)
{
    // The old entry goes first, so a group that no longer waits simply stays out of the map.
    if (group.ranked) {
        m_ranked.erase(*group.ranked);
        group.ranked.reset();
    }
    if (unmarked(group) == 0)
        return;
    const Call &newest = group.calls.constFirst();
    if (newest.outgoing || !newest.missed || !newest.callable)
        return;
    group.ranked = rankOf(newest);
    m_ranked.emplace(*group.ranked, key);
}

QList<QList<qint64>> WaitingCallerFold::first(qsizetype limit) const
{
    QList<QList<qint64>> waiting;
    for (const auto &[rank, key] : m_ranked) {
        if (limit >= 0 && waiting.size() >= limit)
            break;
        const Group &group = m_groups.find(key).value();
        QList<qint64> caller;
        const qsizetype end = unmarked(group);
        for (qsizetype i = 0; i < end; ++i) {
            const Call &call = group.calls.at(i);
            // An outgoing or answered call ends the run: missed, missed, answered, missed gives
            // two orders.
            if (call.outgoing || !call.missed)
                break;
            caller << call.order;
        }
        waiting << std::move(caller);
    }
    return waiting;
}

} // namespace ostrane
