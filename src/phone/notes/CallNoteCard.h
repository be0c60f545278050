#pragma once

#include "history/records/CallNote.h"

#include <QList>
#include <QString>
#include <QTimeZone>

namespace ostrane {

/// One note on the call screen as its card reads: the byline over the text. Pure.
struct CallNoteCard {
    QString id;
    QString byline;
    QString body;

    bool operator==(const CallNoteCard &) const = default;

    static QList<CallNoteCard> cards(const QList<CallNote> &notes, const QTimeZone &zone);
};

/// What the note composer allows for a draft: the note is the draft trimmed at both ends and
/// holds at most `longest` user-perceived characters. Pure.
struct NoteDraft {
    static constexpr int longest = 2000;

    QString text;
    int length = 0;

    static NoteDraft of(const QString &draft);
    bool tooLong() const { return length > longest; }
    bool sendable() const { return length > 0 && !tooLong(); }
    /// "12 / 2,000", both numbers in the user's locale.
    QString counter() const;
};

} // namespace ostrane
