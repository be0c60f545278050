#pragma once

#include "team/records/LiveQueues.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// The words of the live queue board: a waiting caller's name, every waiting caller oldest
/// first, and a queue's one-line state. Pure.
namespace QueueWords {

/// A caller waiting in a queue, with the queue it waits in.
struct Waiting {
    LiveQueue queue;
    LiveCaller caller;
};

/// The name with letters title-cased, a name of digits as a number, else the formatted
/// number, else "No caller ID".
QString callerLabel(const LiveCaller::Caller &caller);
/// Every waiting caller of every queue, the longest wait first (an unreadable start last);
/// equal starts keep the queues' order.
QList<Waiting> waitingOldestFirst(const QList<LiveQueue> &queues);
/// "Longest wait 0:42 · 1 of 3 agents free", "No one waiting · No members yet",
/// "Unavailable right now" …
QString summary(const LiveQueue &queue, const QDateTime &now);
/// The staffing part of the summary; none without counts.
std::optional<QString> freeText(const LiveQueue &queue);

} // namespace QueueWords

} // namespace ostrane
