#pragma once

#include <QList>
#include <QString>

namespace ostrane {

/// One card of the desktop's address book, as saved: only what naming callers needs. A value.
struct AddressBookCard {
    QString id;
    /// The formatted full name; empty when the card has none.
    QString fullName;
    QString organization;
    /// The phone numbers as saved, in the card's order.
    QList<QString> phoneNumbers;
    bool operator==(const AddressBookCard &) const = default;
};

} // namespace ostrane
