#pragma once

#include "platform/addressbook/AddressBookCard.h"

#include <QList>

#include <functional>

namespace ostrane {

/// Where the desktop's address book is read from. status() is cheap and asked on the main
/// thread; readCards() blocks and runs off the main thread, so an implementation keeps no
/// state that it changes there.
class AddressBookSource
{
public:
    enum class Status {
        /// No address book service runs on this desktop: nothing can be read.
        unavailable,
        /// The service runs and answers this user.
        authorized,
    };

    virtual ~AddressBookSource() = default;

    virtual Status status() const = 0;
    /// Every card of every address book the desktop offers; a failure part-way keeps the cards
    /// read until then. Any thread.
    virtual QList<AddressBookCard> readCards() const = 0;
    /// Calls `changed` on the main thread after the address book changed, as long as the source
    /// exists; a source that cannot tell calls nothing.
    virtual void watch(const std::function<void()> &changed) { Q_UNUSED(changed); }
};

} // namespace ostrane
