/*
 * Finds contacts by phone number and turns contacts into dialer rows. Lookups first bring the
 * typed number to its international form, then compare it as plain text with the stored numbers,
 * so a stored number matches only if it is in that form already.
 */
#include "contacts/records/ContactLookup.h"

#include "foundation/core/Errors.h"
#include "foundation/phone/PhoneNumbers.h"

namespace ostrane {

std::optional<QString> normalizedNumber(const QString &number)
{
    try {
        return normalizedPhoneNumber(number);
    } catch (const ValidationError &) {
        return std::nullopt;
    }
}

namespace {

std::optional<Contact::Number> entryForNormalized(const Contact &contact, const QString &normalized)
{
    for (const Contact::Number &entry : contact.numbers) {
        // An entry with an extension is skipped: the bare number alone does not identify that
        // contact.
        if (!entry.extension && entry.number == normalized)
            return entry;
    }
    return std::nullopt;
}

} // namespace

std::optional<Contact::Number> entryForNumber(const Contact &contact, const QString &number)
{
    const std::optional<QString> normalized = normalizedNumber(number);
    return normalized ? entryForNormalized(contact, *normalized) : std::nullopt;
}

std::optional<Contact> contactForNumber(const QList<Contact> &contacts, const QString &number)
{
    // Normalized once, ahead of the loop, so a long list costs only string comparisons.
    const std::optional<QString> normalized = normalizedNumber(number);
    if (!normalized)
        return std::nullopt;
    for (const Contact &contact : contacts) {
        if (entryForNormalized(contact, *normalized))
            return contact;
    }
    return std::nullopt;
}

QList<Dialer::Entry> contactDialerEntries(const QList<Contact> &contacts)
{
    QList<Dialer::Entry> entries;
    for (const Contact &contact : contacts) {
        for (const Contact::Number &entry : contact.dialableNumbers()) {
            Dialer::Entry row;
            row.key = u"contact:"_qs + entry.id;
            row.kind = Dialer::Entry::Kind::person;
            row.number = entry.number;
            row.name = contact.name;
            row.title = contact.name;
            row.detail = formatPhoneNumber(entry.number);
            // A number labelled "Mobile" shows "Shared · mobile"; one without a label shows
            // "Shared".
            row.source = entry.label ? u"Shared · "_qs + entry.label->toLower() : u"Shared"_qs;
            entries.append(row);
        }
    }
    return entries;
}

} // namespace ostrane
