#pragma once

#include "calling/model/CallParty.h"
#include "dialer/entries/DialerEntry.h"

namespace ostrane::Dialer {

/// The party a call of a dialer row shows (CallParty's rule for entries, kept here because
/// the calling model lies below the dialer): a star code shows the code with its title as
/// detail; a row with a name shows the name, its detail (when not empty) and note; any other
/// row its title alone. Pure.
CallParty partyForEntry(const Entry &entry);

} // namespace ostrane::Dialer
