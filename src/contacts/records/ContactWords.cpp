#include "contacts/records/ContactWords.h"

namespace ostrane::ContactWords {

QString audience(const std::optional<QuorvelUser> &user)
{
    if (user && user->tenant.kind == AccountKind::business)
        return u"everyone at "_qs + user->tenant.name;
    return u"everyone in your household"_qs;
}

Prompt deletePrompt(const Contact &contact, const std::optional<QuorvelUser> &user)
{
    return {u"Delete "_qs + contact.name + u"?"_qs,
            u"This removes it for "_qs + audience(user)
                + u", with its numbers, email, company and shared notes. Calls and voicemails stay."_qs};
}

Prompt lastNumberPrompt(const Contact &contact, const std::optional<QuorvelUser> &user)
{
    return {u"Remove "_qs + contact.name + u"’s only number?"_qs,
            u"A contact needs a number, so this deletes "_qs + contact.name + u" for "_qs + audience(user)
                + u", with its email, company and shared notes."_qs};
}

} // namespace ostrane::ContactWords
