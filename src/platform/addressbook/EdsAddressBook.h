#pragma once

#include "platform/addressbook/AddressBookSource.h"

#include <memory>

namespace ostrane {

class EdsBookWatch;

/// The desktop's address book through Evolution Data Server on the session bus (GNOME's own
/// address book, into which other desktops synchronise): every enabled address-book source of
/// its registry, each opened through the address-book factory and read whole as vCards.
/// Unavailable when the registry is neither running nor activatable on the bus. Changes reach
/// watch()'s callback once the books were read (EdsBookWatch).
class EdsAddressBook : public AddressBookSource
{
public:
    EdsAddressBook();
    ~EdsAddressBook() override;

    Status status() const override;
    QList<AddressBookCard> readCards() const override;
    /// Main thread; the watch lives as long as this source.
    void watch(const std::function<void()> &changed) override;

private:
    std::unique_ptr<EdsBookWatch> m_watch;
};

} // namespace ostrane
