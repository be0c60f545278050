/*
 * Builds the confirmation, toast and error sentences for shared contacts from the values passed
 * in, keeping no state. Both prompts take the words for who is affected from one helper, so they
 * agree.
 */
#include "contacts/records/ContactWords.h"

#include "foundation/api/APIError.h"
#include "foundation/core/UserText.h"

namespace ostrane::ContactWords {

QString audience(const std::optional<QuorvelUser> &user)
{
    // No user, or a tenant of another kind, gets the household wording.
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

QString aroundName(const QString &lead, const QString &name)
{
    // "Acme Inc." after "Added to " keeps its single full stop, while "Ann" gains one.
    return lead + name + (name.endsWith(u'.') ? QString() : u"."_qs);
}

QString problemText(const std::exception_ptr &error)
{
    try {
        // Rethrowing is how the stored error's type is found, so `error` must hold an exception: a
        // null pointer is undefined behaviour here.
        std::rethrow_exception(error);
    } catch (const APIError &apiError) {
        if (const auto &detail = apiError.detail()) {
            if (detail->fields && !detail->fields->isEmpty())
                return detail->fields->constFirst().message;
            return detail->message;
        }
        return apiError.errorDescription();
    } catch (...) {
    }
    // Reached by failures that are not an APIError, since the empty catch-all lets them fall
    // through.
    return userText(error).value_or(QString());
}

} // namespace ostrane::ContactWords
