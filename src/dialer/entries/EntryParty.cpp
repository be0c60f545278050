/*
 * Picks the texts that a call shows for a dialer row.
 */
#include "dialer/entries/EntryParty.h"

namespace ostrane::Dialer {

CallParty partyForEntry(const Entry &entry)
{
    // The kind is tested first, so a star code shows its code even when the row also has a name.
    if (entry.kind == Entry::Kind::code)
        return CallParty{entry.number, entry.title, std::nullopt};
    if (!entry.name.isEmpty()) {
        return CallParty{entry.name, entry.detail.isEmpty() ? std::nullopt : std::optional(entry.detail), entry.note};
    }
    return CallParty{entry.title, std::nullopt, std::nullopt};
}

} // namespace ostrane::Dialer
