/*
 * Words timeline rows like a cache: rowsOf() reuses a text's row while its record and the shared
 * inputs stay equal, and words notes anew on each call.
 */
#include "conversations/thread/TimelineWording.h"

#include <QSet>

namespace ostrane {

QList<TimelineRow> TimelineWording::rowsOf(const QList<TimelineEntry> &entries, const Inputs &inputs)
{
    // A change in any of these can alter every text row, so all are dropped. Notes aren't kept and
    // need no clearing.
    if (inputs.several != m_several || inputs.numbers != m_numbers || inputs.zone.id() != m_zone
        || inputs.participantNames != m_participantNames) {
        m_several = inputs.several;
        m_numbers = inputs.numbers;
        m_zone = inputs.zone.id();
        m_participantNames = inputs.participantNames;
        m_texts.clear();
    }
    ThreadSummary named;
    named.participant_names = inputs.participantNames;
    const auto nameOf = [&named](const QString &number) { return named.participantName(number); };

    QList<TimelineRow> rows;
    rows.reserve(entries.size());
    qsizetype texts = 0;
    m_worded = 0;
    for (const TimelineEntry &entry : entries) {
        if (!entry.message) {
            rows.append(TimelineRow::ofNote(*entry.note, inputs.zone));
            continue;
        }
        ++texts;
        auto kept = m_texts.find(entry.id);
        // Comparing the whole record catches an edit under the same id, such as a new status.
        // insert() replaces the old pair, and `kept` then points to the new one for the append
        // below.
        if (kept == m_texts.end() || !(kept->first == *entry.message)) {
            TimelineRow row = TimelineRow::ofText(*entry.message, inputs.several, inputs.numbers, inputs.zone, nameOf);
            kept = m_texts.insert(entry.id, {*entry.message, std::move(row)});
            ++m_worded;
        }
        rows.append(kept->second);
    }
    // The rows of texts no longer listed go.
    if (m_texts.size() > texts) {
        QSet<QString> listed;
        listed.reserve(texts);
        for (const TimelineEntry &entry : entries) {
            if (entry.message)
                listed.insert(entry.id);
        }
        using Entry = decltype(m_texts)::iterator;
        m_texts.removeIf([&listed](Entry text) { return !listed.contains(text.key()); });
    }
    return rows;
}

} // namespace ostrane
