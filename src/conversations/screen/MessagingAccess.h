#pragma once

#include "foundation/records/QuorvelUser.h"
#include "messaging/records/ThreadSummary.h"

#include <optional>

namespace ostrane {

/// Who may do what on the Messages screen, and how a person is named in its pickers. Pure.
class MessagingAccess
{
public:
    MessagingAccess() = delete;

    /// A signed-in user who is not a partner's user: choosing threads, row menus, bulk
    /// actions, the more-actions menu and team notes.
    static bool canChoose(const std::optional<QuorvelUser> &user);
    /// The account texts: a signed-in user whose account has the messaging service.
    static bool available(const std::optional<QuorvelUser> &user);
    /// A person of the assignee pickers: the name, "Someone" without one; the signed-in user
    /// as the name (or "You") followed by " (you)".
    static QString personTitle(const MessagingPerson &person, const std::optional<QString> &myUserId);
};

} // namespace ostrane
