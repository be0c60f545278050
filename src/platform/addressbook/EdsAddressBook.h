#pragma once

#include "platform/addressbook/AddressBookSource.h"

namespace ostrane {

/// The desktop's address book through Evolution Data Server on the session bus (GNOME's own
/// address book, into which other desktops synchronise): every enabled address-book source of
/// its registry, each opened through the address-book factory and read whole as vCards.
/// Unavailable when the registry is neither running nor activatable on the bus.
class EdsAddressBook : public AddressBookSource
{
public:
    Status status() const override;
    QList<AddressBookCard> readCards() const override;
};

} // namespace ostrane
