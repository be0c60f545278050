/*
 * Answers from a user record who may choose threads and who has messaging, and names people for
 * the pickers. An absent user gets false from both checks.
 */
#include "conversations/screen/MessagingAccess.h"

namespace ostrane {

bool MessagingAccess::canChoose(const std::optional<QuorvelUser> &user)
{
    return user && user->user_type != u"partner";
}

bool MessagingAccess::available(const std::optional<QuorvelUser> &user)
{
    return user && user->hasService(QuorvelUser::Service::messaging);
}

QString MessagingAccess::personTitle(const MessagingPerson &person, const std::optional<QString> &myUserId)
{
    if (myUserId && person.id == *myUserId)
        return person.name.value_or(u"You"_qs) + u" (you)"_qs;
    return person.name.value_or(u"Someone"_qs);
}

} // namespace ostrane
