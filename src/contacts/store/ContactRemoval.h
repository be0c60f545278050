#pragma once

#include "contacts/records/Contact.h"

#include <QList>

#include <optional>

namespace ostrane {

/// One removal that waits in the undo window or is being sent: deleting a contact, removing a
/// number from it, or moving a number to another contact. The records are the ones the screen
/// saw when the person acted; their revisions go with the request. A value.
struct ContactRemoval {
    enum class Kind { deleteContact, number, move };

    Kind kind = Kind::deleteContact;
    Contact contact;
    /// The number removed or moved (number and move).
    std::optional<Contact::Number> number;
    /// The contact the number moves to (move).
    std::optional<Contact> to;

    static ContactRemoval deleting(Contact contact) { return {Kind::deleteContact, std::move(contact), {}, {}}; }
    static ContactRemoval removingNumber(Contact contact, Contact::Number number)
    {
        return {Kind::number, std::move(contact), std::move(number), {}};
    }
    static ContactRemoval moving(Contact contact, Contact::Number number, Contact to)
    {
        return {Kind::move, std::move(contact), std::move(number), std::move(to)};
    }

    /// The list as if the removal were done. Contacts and numbers are matched by id alone, so
    /// the list's own records are kept; a contact left without numbers goes too.
    QList<Contact> applied(QList<Contact> contacts) const;
    /// The text of a failed removal: names the contact and says what became of it.
    QString failureText(const std::exception_ptr &error) const;

    bool operator==(const ContactRemoval &) const = default;
};

} // namespace ostrane
