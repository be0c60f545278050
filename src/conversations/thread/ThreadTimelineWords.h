#pragma once

#include "conversations/thread/TimelineRow.h"
#include "messaging/records/ThreadSummary.h"
#include "messaging/words/TimelineEntry.h"

#include <QHash>
#include <QList>
#include <QTimeZone>

#include <utility>

namespace ostrane {

/// The rows of the open thread's timeline, kept from one rebuild to the next: a text or team note
/// whose record and wording inputs did not change keeps its row, so a new text words one row
/// (the time in the account's zone is the costly part). Main thread.
class ThreadTimelineWords
{
public:
    /// What a text's row depends on besides the text.
    struct Inputs {
        /// The company has more than one number.
        bool several = false;
        QList<MessagingNumber> numbers;
        QTimeZone zone;
        /// Names a group text's sender.
        QList<CallerName> participantNames;
    };

    /// The rows of the sorted `entries`.
    QList<TimelineRow> rowsOf(const QList<TimelineEntry> &entries, const Inputs &inputs);
    /// How many rows, texts and notes, the last rowsOf() worded (tests).
    qsizetype wordedRows() const { return m_worded; }

private:
    template<typename Record>
    using KeptRows = QHash<QString, std::pair<Record, TimelineRow>>;

    /// The row of `record` kept under `id`, worded by `word` when new or changed.
    template<typename Record, typename Word>
    const TimelineRow &keptRow(KeptRows<Record> &kept, const QString &id, const Record &record, Word word);

    /// Drops the rows of `kept` whose record is none of the `listed` ones `entries` point to.
    template<typename Record>
    static void forgetUnlisted(KeptRows<Record> &kept, const QList<TimelineEntry> &entries, qsizetype listed,
                               const Record *TimelineEntry::*record);

    bool m_several = false;
    QList<MessagingNumber> m_numbers;
    QByteArray m_zone;
    QList<CallerName> m_participantNames;
    /// Each text's and each note's row by its id, with the record it was worded from.
    KeptRows<Message> m_texts;
    KeptRows<ConversationNote> m_notes;
    qsizetype m_worded = 0;
};

} // namespace ostrane
