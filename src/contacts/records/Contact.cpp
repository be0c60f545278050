#include "contacts/records/Contact.h"

#include "contacts/records/ContactSearch.h"

#include "foundation/core/TextCharacters.h"
#include "foundation/phone/PhoneNumbers.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace ostrane {

QString Contact::Number::displayText() const
{
    QString text = isShortCode() ? number : formatPhoneNumber(number);
    if (extension)
        text += u" ext. "_qs + *extension;
    return text;
}

QString Contact::Number::callTitle() const
{
    return u"Call "_qs + (label ? label->toLower() : u"number"_qs) + u' ' + displayText();
}

QList<Contact::Number> Contact::dialableNumbers() const
{
    QList<Number> dialable;
    for (const Number &entry : numbers) {
        if (!entry.isShortCode())
            dialable.append(entry);
    }
    return dialable;
}

Contact::Query Contact::Query::from(const QString &typed)
{
    Query query;
    query.text = trimmedBlanks(typed).toString().toLower();
    // Typed numbers may use any script's digits.
    query.digits = asciiDigits(query.text);
    return query;
}

bool Contact::matches(const QString &query) const
{
    return !ContactSearch({*this}).matches(Query::from(query)).isEmpty();
}

void Contact::sortByName(QList<Contact> &contacts)
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One sort key per name, then cheap comparisons: long lists sort on every change. Qt 6.4's
    // sort keys keep the case apart whatever the collator says, so the keys are of lower case.
    QList<QCollatorSortKey> keys;
    keys.reserve(contacts.size());
    for (const Contact &contact : contacts)
        keys.append(collator.sortKey(contact.name.toLower()));
    QList<qsizetype> order(contacts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });
    QList<Contact> sorted;
    sorted.reserve(contacts.size());
    for (const qsizetype at : order)
        sorted.append(std::move(contacts[at]));
    contacts = std::move(sorted);
}

} // namespace ostrane
