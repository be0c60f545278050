/*
 * Turns live queue records into display text and one sorted list of waiting callers. summary()
 * puts the wait first and appends what freeText() returns; both need the queue's counts, while
 * waitingOldestFirst() reads the waiting lists alone. Nothing is kept between calls, and the
 * current time is passed in.
 */
#include "team/words/QueueWords.h"

#include "calling/words/CallBarWords.h"
#include "foundation/core/TextCharacters.h"
#include "foundation/dates/QuorvelDate.h"
#include "foundation/phone/PhoneNumbers.h"
#include "history/words/CallWords.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace ostrane::QueueWords {

QString callerLabel(const LiveCaller::Caller &caller)
{
    if (caller.name && !caller.name->isEmpty()) {
        return hasLetter(*caller.name) ? CallWords::titleCase(*caller.name) : formatPhoneNumber(caller.name);
    }
    QString formatted = formatPhoneNumber(caller.number);
    if (!formatted.isEmpty())
        return formatted;
    // Reached when formatting gave nothing: a number that is present is shown as it came, and the
    // fixed text stands in for an absent one.
    return caller.number.value_or(QStringLiteral("No caller ID"));
}

QList<Waiting> waitingOldestFirst(const QList<LiveQueue> &queues)
{
    std::vector<std::pair<qint64, Waiting>> pairs;
    for (const auto &queue : queues) {
        if (!queue.waiting)
            continue;
        for (const auto &caller : *queue.waiting) {
            const auto since = QuorvelDate::parse(caller.since);
            // The largest key puts an unreadable start behind the readable ones. Taking the key
            // here parses each start once instead of in every comparison.
            const qint64 key = since ? since->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
            pairs.emplace_back(key, Waiting{queue, caller});
        }
    }
    // A plain sort could swap callers with equal keys, among them those with unreadable starts.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Waiting> out;
    out.reserve(qsizetype(pairs.size()));
    for (auto &pair : pairs)
        out.append(std::move(pair.second));
    return out;
}

std::optional<QString> freeText(const LiveQueue &queue)
{
    if (!queue.counts)
        return std::nullopt;
    const QString word = queue.kind == u"contact_center" ? QStringLiteral("agent") : QStringLiteral("member");
    qsizetype n = 0;
    // A present agents list is counted even when it is empty; members are used only when it is
    // absent. With neither, n stays 0.
    if (queue.agents)
        n = queue.agents->size();
    else if (queue.members)
        n = queue.members->size();
    if (n == 0)
        return QStringLiteral("No ") + word + QStringLiteral("s yet");
    return QString::number(queue.counts->available) + QStringLiteral(" of ") + QString::number(n) + u' ' + word
        + (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" free");
}

QString summary(const LiveQueue &queue, const QDateTime &now)
{
    if (!queue.counts)
        return QStringLiteral("Unavailable right now");
    QString waiting;
    if (queue.counts->waiting < 1) {
        waiting = QStringLiteral("No one waiting");
    } else {
        const auto since =
            queue.counts->longest_since ? QuorvelDate::parse(*queue.counts->longest_since) : std::optional<QDateTime>();
        // The difference is in milliseconds and is divided to seconds: 42000 becomes 42.0.
        waiting = since ? QStringLiteral("Longest wait ") + CallBarWords::elapsed(double(since->msecsTo(now)) / 1000)
                        : QStringLiteral("Waiting");
    }
    QStringList parts{waiting};
    if (const auto free = freeText(queue))
        parts.append(*free);
    return parts.join(QStringLiteral(" \u00B7 "));
}

} // namespace ostrane::QueueWords
