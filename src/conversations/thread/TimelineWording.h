#pragma once

#include "conversations/thread/TimelineRow.h"
#include "messaging/records/ThreadSummary.h"
#include "messaging/words/TimelineEntry.h"

#include <QHash>
#include <QList>
#include <QTimeZone>

#include <utility>

namespace ostrane {

/// The rows of the open thread's timeline, kept from one rebuild to the next: a text whose
/// record and wording inputs did not change keeps its row, so a new text words one row (the
/// time in the account's zone is the costly part). Team notes are few and always worded.
/// Main thread.
class TimelineWording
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
    /// How many texts the last rowsOf() worded (tests).
    qsizetype wordedTexts() const { return m_worded; }

private:
    bool m_several = false;
    QList<MessagingNumber> m_numbers;
    QByteArray m_zone;
    QList<CallerName> m_participantNames;
    /// Each text's row by entry id, with the text it was worded from.
    QHash<QString, std::pair<Message, TimelineRow>> m_texts;
    qsizetype m_worded = 0;
};

} // namespace ostrane
