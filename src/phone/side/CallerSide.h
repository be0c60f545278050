#pragma once

#include "calling/conference/ConferenceLine.h"
#include "calling/model/CallParty.h"
#include "contacts/records/Contact.h"
#include "history/numbers/NumberHistory.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace ostrane {

/// What the call screen shows beside the stage about the other party: the matched contact with
/// its numbers, the shared notes, the earlier calls and texts, and how others join the user's
/// conference line. Pure.
namespace CallerSide {

/// One of the contact's numbers, marked when it is the number on the call.
struct NumberRow {
    QString id;
    /// "mobile", "short code" or "number".
    QString label;
    QString number;
    bool onThisCall = false;
    bool operator==(const NumberRow &) const = default;
};

/// One earlier call or text with the caller's number.
struct EarlierRow {
    QString id;
    QString title;
    QString day;
    bool operator==(const EarlierRow &) const = default;
};

/// One bridge number of the user's conference line.
struct DialInRow {
    QString id;
    /// "(415) 555-0123, then 800".
    QString text;
    bool operator==(const DialInRow &) const = default;
};

/// The party's number key: of the detail when there is one, else of the name.
QString callerKey(const CallParty &party);
/// The contact whose number is the caller key; none for a key shorter than 7 characters.
std::optional<Contact> contactFor(const QList<Contact> &contacts, const QString &callerKey);
/// The contact's numbers in order, the one whose last ten key characters are the caller's marked.
QList<NumberRow> numberRows(const Contact &contact, const QString &callerKey);
/// The company, "Shared contact" without one, or "Not in your contacts" without a contact.
QString subtitle(const std::optional<Contact> &contact);
/// "Everyone at Acme sees these." ("your company" when nobody is signed in).
QString sharedNotesLine(const std::optional<QString> &company);
/// The rows of the earlier calls and texts, titles with commas for middle dots, days seen from
/// `now` in `zone`.
QList<EarlierRow> earlierRows(const QList<NumberHistory::Item> &items, const QTimeZone &zone, const QDateTime &now);
QList<DialInRow> dialInRows(const ConferenceLine &line);
/// "Coworkers can also dial *88 from any phone on the account."
QString coworkersLine(const ConferenceLine &line);

} // namespace CallerSide

} // namespace ostrane
