/*
 * Turns the call party, a contact, the number history and the conference line into the texts and
 * rows of the call screen's side. The functions keep no state. callerKey() comes first: its result
 * is what contactFor() searches with and what numberRows() compares the contact's numbers to.
 */
#include "phone/side/CallerSide.h"

#include "contacts/records/ContactLookup.h"
#include "dialer/text/DialText.h"
#include "foundation/phone/NumberKey.h"
#include "foundation/phone/PhoneNumbers.h"

namespace ostrane::CallerSide {

QString callerKey(const CallParty &party)
{
    // The name is used only when the detail is unset; a detail that is set but empty still wins.
    return numberKey(party.detail.value_or(party.name));
}

std::optional<Contact> contactFor(const QList<Contact> &contacts, const QString &callerKey)
{
    // A key such as 611, with 3 characters, matches nobody; one with 7, such as 5550123, is looked
    // up.
    if (callerKey.size() < 7)
        return std::nullopt;
    return contactForNumber(contacts, callerKey);
}

QList<NumberRow> numberRows(const Contact &contact, const QString &callerKey)
{
    // A key longer than ten characters is cut for the comparison below: 14155550123 becomes
    // 4155550123.
    const QString last = Dialer::lastCharacters(10, callerKey);
    QList<NumberRow> rows;
    rows.reserve(contact.numbers.size());
    for (const Contact::Number &number : contact.numbers) {
        NumberRow row;
        row.id = number.id;
        // An empty label counts as none, so the row never shows a blank one; a label such as
        // Mobile is lowered to mobile.
        if (number.label && !number.label->isEmpty())
            row.label = number.label->toLower();
        else
            row.label = number.isShortCode() ? QStringLiteral("short code") : QStringLiteral("number");
        row.number = number.displayText();
        // Without the empty check, a number whose own key is empty would be marked for a caller
        // without a key. A contact that lists the same number twice gets both rows marked.
        row.onThisCall = !last.isEmpty() && numberKey(number.number) == last;
        rows.append(row);
    }
    return rows;
}

QString subtitle(const std::optional<Contact> &contact)
{
    if (!contact)
        return QStringLiteral("Not in your contacts");
    return contact->company && !contact->company->isEmpty() ? *contact->company : QStringLiteral("Shared contact");
}

QString sharedNotesLine(const std::optional<QString> &company)
{
    return QStringLiteral("Everyone at ") + company.value_or(QStringLiteral("your company"))
        + QStringLiteral(" sees these.");
}

QList<EarlierRow> earlierRows(const QList<NumberHistory::Item> &items, const QTimeZone &zone, const QDateTime &now)
{
    QList<EarlierRow> rows;
    rows.reserve(items.size());
    for (const NumberHistory::Item &item : items) {
        QString title = item.title;
        // The spaces around the dot are part of the match, so "Call · 2 min" becomes "Call, 2 min"
        // with no stray space.
        title.replace(QStringLiteral(" · "), QStringLiteral(", "));
        rows.append({item.id, title, NumberHistory::dayText(item.at, zone, now)});
    }
    return rows;
}

QList<DialInRow> dialInRows(const ConferenceLine &line)
{
    QList<DialInRow> rows;
    rows.reserve(line.bridge_numbers.size());
    for (const ConferenceLine::BridgeNumber &bridge : line.bridge_numbers)
        rows.append({bridge.id, formatPhoneNumber(bridge.number) + QStringLiteral(", then ") + line.extension});
    return rows;
}

QString coworkersLine(const ConferenceLine &line)
{
    return QStringLiteral("Coworkers can also dial ") + line.feature_code
        + QStringLiteral(" from any phone on the account.");
}

} // namespace ostrane::CallerSide
