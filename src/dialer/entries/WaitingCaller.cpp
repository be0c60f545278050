/*
 * Finds the numbers whose latest calls were missed and still need a call back. Calls are sorted
 * newest first through pointers into `calls`, grouped by number key and stripped of those the
 * handled mark covers; each group is then judged by its newest remaining call. Keys are noted
 * before that stripping, so the result is ordered by each number's newest call, handled or not.
 */
#include "dialer/entries/WaitingCaller.h"

#include "dialer/text/NumberPatterns.h"
#include "history/numbers/NumberKey.h"

#include <algorithm>

namespace ostrane::Dialer {

QList<WaitingCaller> waitingCallers(const QList<RecentCall> &calls, const HandledTable &handled)
{
    if (calls.isEmpty())
        return {};
    QList<const RecentCall *> newestFirst;
    newestFirst.reserve(calls.size());
    for (const RecentCall &call : calls)
        newestFirst << &call;
    // Stable, so calls of one instant (or without one) keep the list's order.
    std::stable_sort(newestFirst.begin(), newestFirst.end(), [](const RecentCall *a, const RecentCall *b) {
        // A call without a time goes after those with one; two such calls compare equal, which
        // keeps the strict ordering the sort needs.
        if (!b->at)
            return a->at.has_value();
        return a->at && *a->at > *b->at;
    });

    QList<QString> keys;
    QHash<QString, QList<const RecentCall *>> groups;
    for (const RecentCall *call : std::as_const(newestFirst)) {
        const QString key = numberKey(call->number);
        auto group = groups.find(key);
        if (group == groups.end()) {
            keys << key;
            group = groups.insert(key, {});
        }
        const std::optional<QDateTime> mark = handled.handledAt(call->number);
        // Once its number has a mark, a call without a time counts as handled too.
        if (mark && (!call->at || *call->at <= *mark))
            continue;
        group->append(call);
    }

    QList<WaitingCaller> waiting;
    for (const QString &key : std::as_const(keys)) {
        const QList<const RecentCall *> &group = groups[key];
        if (group.isEmpty())
            continue;
        const RecentCall &newest = *group.constFirst();
        if (newest.outgoing || !newest.missed)
            continue;
        if (extensionNumberPattern().match(newest.number).hasMatch()
            || specialNumberPattern().match(newest.number).hasMatch())
            continue;
        WaitingCaller caller{.number = newest.number, .calls = {}};
        for (const RecentCall *call : group) {
            // Only the unbroken run at the top counts: missed, missed, answered, missed gives two
            // calls.
            if (call->outgoing || !call->missed)
                break;
            caller.calls << *call;
        }
        waiting << caller;
    }
    return waiting;
}

} // namespace ostrane::Dialer
