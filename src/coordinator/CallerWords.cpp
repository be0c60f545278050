#include "coordinator/CallerWords.h"

#include "foundation/phone/PhoneNumbers.h"

namespace ostrane::coordinator {

CallParty callerWords(const Offer &offer)
{
    const QString number = formatPhoneNumber(offer.from);
    if (offer.name && !offer.name->isEmpty() && *offer.name != offer.from && *offer.name != number)
        return CallParty{*offer.name, number, std::nullopt};
    return CallParty{number, std::nullopt, std::nullopt};
}

} // namespace ostrane::coordinator
