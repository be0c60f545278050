/*
 * Works out the waiting callers of a whole list in one go, by feeding each call to a
 * WaitingCallerFold and turning the orders it returns back into calls.
 */
#include "history/waiting/WaitingCaller.h"

#include "history/waiting/WaitingCallerFold.h"

namespace ostrane {

QList<WaitingCaller> waitingCallers(const QList<RecentCall> &calls, const HandledTable &handled)
{
    WaitingCallerFold fold;
    fold.setHandled(handled);
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const RecentCall &call = calls.at(i);
        // The list index serves as the order, so it is unique and leads back to the call below.
        fold.add(WaitingCallerFold::call(call.number,
                                         call.at ? std::optional(call.at->toMSecsSinceEpoch()) : std::nullopt,
                                         call.outgoing, call.missed, i));
    }
    QList<WaitingCaller> waiting;
    // A ranked group has at least its newest missed call, so constFirst() has a value.
    for (const QList<qint64> &orders : fold.first(-1)) {
        WaitingCaller made{.number = calls.at(orders.constFirst()).number, .calls = {}};
        made.calls.reserve(orders.size());
        for (const qint64 order : orders)
            made.calls << calls.at(order);
        waiting << std::move(made);
    }
    return waiting;
}

} // namespace ostrane
