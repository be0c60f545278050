/*
 * Prepares notes for display and measures drafts against the length limit.
 */
#include "phone/notes/CallNoteCard.h"

#include "foundation/core/TextCharacters.h"

#include <QLocale>

namespace ostrane {

QList<CallNoteCard> CallNoteCard::cards(const QList<CallNote> &notes, const QTimeZone &zone)
{
    QList<CallNoteCard> cards;
    cards.reserve(notes.size());
    for (const CallNote &note : notes)
        cards.append({note.id, note.byline(zone), note.body});
    return cards;
}

NoteDraft NoteDraft::of(const QString &draft)
{
    NoteDraft note;
    note.text = draft.trimmed();
    // Counts graphemes after trimming, so " hi " has length 2 and an emoji built from several code
    // points counts as one, unlike QString::size.
    note.length = int(graphemes(note.text).size());
    return note;
}

QString NoteDraft::counter() const
{
    const QLocale locale;
    return locale.toString(length) + QStringLiteral(" / ") + locale.toString(longest);
}

} // namespace ostrane
