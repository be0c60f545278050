/*
 * Merges texts and notes into one timeline of entries that only point at their records, then puts
 * it in time order. The sort moves indices rather than entries, comparing integer keys held in a
 * parallel array, and rebuilds the list from the result.
 */
#include "messaging/words/TimelineEntry.h"

#include "foundation/dates/QuorvelDate.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace ostrane {

QString TimelineEntry::id() const
{
    return message ? QStringLiteral("text-") + message->id : QStringLiteral("note-") + note->id;
}

void timelineSort(QList<TimelineEntry> &entries)
{
    // Milliseconds since the epoch, parsed once per entry; unreadable times sort first.
    std::vector<qint64> keys;
    keys.reserve(size_t(entries.size()));
    for (const TimelineEntry &entry : entries)
        keys.push_back(QuorvelDate::parseMSecs(entry.at()).value_or(std::numeric_limits<qint64>::min()));
    std::vector<qsizetype> order(size_t(entries.size()));
    std::iota(order.begin(), order.end(), 0);
    // Keys 30, 10, 10 give the order 1, 2, 0: the two equal keys stay as they came, which a plain
    // sort would not promise.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)] < keys[size_t(b)]; });
    QList<TimelineEntry> sorted;
    sorted.reserve(entries.size());
    for (const qsizetype index : order)
        sorted.append(entries.at(index));
    entries = std::move(sorted);
}

QList<TimelineEntry> timelineOf(const QList<Message> &texts, const QList<ConversationNote> &notes,
                                const std::optional<QString> &notesFrom)
{
    QList<TimelineEntry> entries;
    entries.reserve(texts.size() + notes.size());
    for (const Message &message : texts)
        entries.append(TimelineEntry::text(message));
    for (const ConversationNote &note : notes) {
        // A note stamped exactly notesFrom is kept. The strings themselves are compared here, not
        // parsed instants.
        if (!notesFrom || !(note.created_at < *notesFrom))
            entries.append(TimelineEntry::teamNote(note));
    }
    timelineSort(entries);
    return entries;
}

} // namespace ostrane
