/*
 * Holds the fixed table of star codes with their names, hints and, where one applies, the action
 * they switch. Callers share the one constant list by reference.
 */
#include "dialer/codes/BuiltInFeatureCode.h"

namespace ostrane {

const QList<BuiltInFeatureCode> &builtInFeatureCodes()
{
    using A = FeatureCodeAction;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good and later calls copy nothing. Row order matters to a search by action: *123 and *97
    // both carry voicemail, and a search from the front meets *123 first.
    static const QList<BuiltInFeatureCode> codes{
        {u"*72"_qs, u"Forward your calls"_qs, u"Then the number to forward them to."_qs, A::forwardOn},
        {u"*73"_qs, u"Stop forwarding"_qs, u"Your phone rings as normal again."_qs, A::forwardOff},
        {u"*77"_qs, u"Do not disturb on or off"_qs, u"Switches it the other way each time."_qs, A::dndToggle},
        {u"*78"_qs, u"Do not disturb on"_qs, u"Your phone won't ring until it's turned off."_qs, A::dndOn},
        {u"*79"_qs, u"Do not disturb off"_qs, u"Your phone rings as normal again."_qs, A::dndOff},
        {u"*123"_qs, u"Voicemail"_qs, u"Listen to your messages, or record your greeting."_qs, A::voicemail},
        {u"*97"_qs, u"Voicemail"_qs, u"The same as *123."_qs, A::voicemail},
        {u"*63"_qs, u"Block the last caller"_qs,
         u"Right after the call. The number joins the account's blocked list."_qs, A::blockLastCaller},
        {u"*99"_qs, u"Transfer a caller to a mailbox"_qs,
         u"Then the mailbox number, to send them straight to voicemail."_qs, std::nullopt},
        {u"*26"_qs, u"Join a conference call"_qs, u"Then the extension whose conference line to join."_qs,
         std::nullopt},
        {u"*11"_qs, u"Move your call to this phone"_qs,
         u"Takes the call you're on from your other phone or the app."_qs, std::nullopt},
    };
    return codes;
}

} // namespace ostrane
