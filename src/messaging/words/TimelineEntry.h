#pragma once

#include "messaging/records/MessageThread.h"

#include <optional>

namespace ostrane {

/// One text or team note of a thread's timeline. Exactly one of `message` and `note` is set;
/// it points into the list the entry was made from, which must outlive the entry (a timeline of
/// thousands of texts is sorted again for each new one, so nothing of the texts is copied).
struct TimelineEntry {
    const Message *message = nullptr;
    const ConversationNote *note = nullptr;

    /// "text-" + the text's id or "note-" + the note's id.
    QString id() const;
    /// The entry's `created_at` as the server sent it.
    const QString &at() const { return message ? message->created_at : note->created_at; }

    static TimelineEntry text(const Message &message) { return {&message, nullptr}; }
    static TimelineEntry teamNote(const ConversationNote &note) { return {nullptr, &note}; }
};

/// The texts (first) and the notes (after them) of a thread in one list, oldest first: sorted
/// stably by the instant each names, so equal instants keep their input order (a text stays
/// above a note of the same second). An unreadable time counts as the distant past. Each time
/// is parsed once.
void timelineSort(QList<TimelineEntry> &entries);

/// The timeline of the given texts and notes, sorted; with `notesFrom`, notes older than that
/// time are left out. The entries point into `texts` and `notes`.
QList<TimelineEntry> timelineOf(const QList<Message> &texts, const QList<ConversationNote> &notes,
                                const std::optional<QString> &notesFrom = std::nullopt);

} // namespace ostrane
