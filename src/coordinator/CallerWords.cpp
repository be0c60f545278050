/*
 * Builds the party shown for an offer from its number and name.
 */
#include "coordinator/CallerWords.h"

namespace ostrane::coordinator {

CallParty callerWords(const Offer &offer)
{
    return CallParty::forNumber(offer.from, offer.name);
}

} // namespace ostrane::coordinator
