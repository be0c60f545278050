/*
 * Works out how a contact list looks once a removal is done, and words the message when it fails.
 * The list is changed as a copy, so the caller can lay a removal over its saved contacts and drop
 * it again.
 */
#include "contacts/store/ContactRemoval.h"

#include "contacts/records/ContactRefusal.h"
#include "foundation/api/APIError.h"
#include "foundation/core/UserText.h"

namespace ostrane {

QList<Contact> ContactRemoval::applied(QList<Contact> contacts) const
{
    const QString contactId = contact.id;
    if (kind == Kind::deleteContact) {
        contacts.removeIf([&contactId](const Contact &c) { return c.id == contactId; });
        return contacts;
    }
    const QString numberId = number ? number->id : QString();
    std::optional<Contact::Number> taken;
    // Goes backwards because removeAt shifts the later entries, which have been visited by then.
    for (qsizetype i = contacts.size() - 1; i >= 0; --i) {
        Contact &c = contacts[i];
        if (c.id != contactId)
            continue;
        // The entry is copied before removeIf erases it, since a move appends it to the target
        // below.
        for (const Contact::Number &entry : c.numbers) {
            if (entry.id == numberId && !taken)
                taken = entry;
        }
        c.numbers.removeIf([&numberId](const Contact::Number &entry) { return entry.id == numberId; });
        if (c.numbers.isEmpty())
            contacts.removeAt(i);
    }
    // Moving a contact's last number drops that contact above and adds the number to `to`. The
    // fallback `*number` is evaluated even when `taken` is set, so a move must carry a number, as
    // moving() ensures.
    if (kind == Kind::move && to) {
        // The list's own record of the number, or the removal's copy when the list lacks it.
        const Contact::Number moved = taken.value_or(*number);
        for (Contact &c : contacts) {
            if (c.id == to->id)
                c.numbers.append(moved);
        }
    }
    return contacts;
}

QString ContactRemoval::failureText(const std::exception_ptr &error) const
{
    const QString subject = contact.name;
    QString verb = u"deleted"_qs;
    // Removing one of three numbers is a change, but removing the only one deletes the contact, so
    // the verb stays "deleted".
    if (kind == Kind::number && contact.numbers.size() != 1)
        verb = u"changed"_qs;
    else if (kind == Kind::move)
        verb = u"moved"_qs;
    if (ContactRefusal::from(error).isStale())
        return subject + u" changed after you chose this, so nothing was "_qs + verb
            + u". Review it, then try again."_qs;
    try {
        std::rethrow_exception(error);
    } catch (const APIError &failure) {
        if (failure.status() == 404)
            return subject + u" was already deleted."_qs;
        if (failure.detail() && failure.detail()->fields && !failure.detail()->fields->isEmpty())
            return failure.detail()->fields->first().message;
        return failure.errorDescription();
    } catch (const NetworkError &) {
        return u"The connection dropped before the server answered, so we can’t say whether "_qs + subject + u" was "_qs
            + verb + u". The list shows what’s saved now."_qs;
    } catch (...) {
        return userText(error).value_or(QString());
    }
}

} // namespace ostrane
