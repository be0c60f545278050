#include "contacts/store/ContactCreation.h"

#include "contacts/device/PhoneNumberKey.h"
#include "foundation/api/APIError.h"
#include "foundation/core/Errors.h"
#include "foundation/core/TextCharacters.h"

#include <algorithm>

namespace ostrane {

namespace {

/// A number as typed or as stored, in the one form both compare in.
QString comparable(const QString &number)
{
    return phoneNumberKey(number).value_or(trimmedBlanks(number).toString());
}

} // namespace

bool ContactCreation::mayHaveSaved(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &refused) {
        return refused.status() >= 500;
    } catch (const ValidationError &) {
        return false; // stopped before it was sent
    } catch (...) {
        // The connection failed, the answer could not be read, or the wait was given up.
        return true;
    }
}

std::optional<Contact> ContactCreation::savedAs(const QList<Contact> &contacts) const
{
    if (!unanswered)
        return std::nullopt;
    const QStringView name = trimmedBlanks(unanswered->name);
    QSet<QString> sent;
    for (const ContactDraft::Number &row : unanswered->sentRows())
        sent.insert(comparable(row.number));
    for (const Contact &contact : contacts) {
        if (before.contains(contact.id) || trimmedBlanks(contact.name) != name)
            continue;
        if (sent.isEmpty()
            || std::any_of(contact.numbers.cbegin(), contact.numbers.cend(),
                           [&sent](const Contact::Number &n) { return sent.contains(comparable(n.number)); }))
            return contact;
    }
    return std::nullopt;
}

} // namespace ostrane
