/*
 * Words the timeline's rows and keeps them between calls, so that unchanged records are not worded
 * again. rowsOf() first drops all rows if a shared input changed, then fetches each entry's row
 * through keptRow(), and last lets forgetUnlisted() remove what the entries no longer name.
 */
#include "conversations/thread/ThreadTimelineWords.h"

#include <QSet>

namespace ostrane {

// `word` runs only when the id is new or its record differs from the kept one. The reference
// points into the hash and may dangle after the next insert, so rowsOf() copies the row straight
// away.
template<typename Record, typename Word>
const TimelineRow &ThreadTimelineWords::keptRow(KeptRows<Record> &kept, const QString &id, const Record &record,
                                                Word word)
{
    auto row = kept.find(id);
    if (row == kept.end() || !(row->first == record)) {
        row = kept.insert(id, {record, word()});
        ++m_worded;
    }
    return row->second;
}

template<typename Record>
void ThreadTimelineWords::forgetUnlisted(KeptRows<Record> &kept, const QList<TimelineEntry> &entries, qsizetype listed,
                                         const Record *TimelineEntry::*record)
{
    // By now each listed record has a kept row, so with distinct ids equal sizes mean nothing is
    // stale. With 51 kept and 50 listed, the ids are gathered and the one left over goes.
    if (kept.size() <= listed)
        return;
    QSet<QString> ids;
    ids.reserve(listed);
    for (const TimelineEntry &entry : entries) {
        if (const Record *shown = entry.*record)
            ids.insert(shown->id);
    }
    kept.removeIf([&ids](auto row) { return !ids.contains(row.key()); });
}

QList<TimelineRow> ThreadTimelineWords::rowsOf(const QList<TimelineEntry> &entries, const Inputs &inputs)
{
    // These inputs can alter any row without its record changing, so one difference empties both
    // hashes.
    if (inputs.several != m_several || inputs.numbers != m_numbers || inputs.zone.id() != m_zone
        || inputs.participantNames != m_participantNames) {
        m_several = inputs.several;
        m_numbers = inputs.numbers;
        m_zone = inputs.zone.id();
        m_participantNames = inputs.participantNames;
        m_texts.clear();
        m_notes.clear();
    }
    ThreadSummary named;
    named.participant_names = inputs.participantNames;
    const auto nameOf = [&named](const QString &number) { return named.participantName(number); };

    QList<TimelineRow> rows;
    rows.reserve(entries.size());
    m_worded = 0;
    qsizetype texts = 0;
    for (const TimelineEntry &entry : entries) {
        // An entry without a message must carry a note, which is dereferenced unchecked.
        if (const Message *text = entry.message) {
            ++texts;
            rows.append(keptRow(m_texts, text->id, *text, [&] {
                return TimelineRow::ofText(*text, inputs.several, inputs.numbers, inputs.zone, nameOf);
            }));
        } else {
            const ConversationNote *note = entry.note;
            rows.append(keptRow(m_notes, note->id, *note, [&] { return TimelineRow::ofNote(*note, inputs.zone); }));
        }
    }
    // The rows of texts and notes no longer listed go.
    forgetUnlisted(m_texts, entries, texts, &TimelineEntry::message);
    forgetUnlisted(m_notes, entries, entries.size() - texts, &TimelineEntry::note);
    return rows;
}

} // namespace ostrane
