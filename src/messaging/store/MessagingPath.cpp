#include "messaging/store/MessagingPath.h"

#include "foundation/core/Errors.h"
#include "foundation/session/QuorvelSession.h"

namespace ostrane {

std::optional<QString> messagingPath(const QuorvelSession *session, const QString &subPath)
{
    if (!session)
        return std::nullopt;
    const auto &user = session->user();
    if (!user)
        return std::nullopt;
    try {
        return user->tenantPath(QStringLiteral("messaging/") + subPath);
    } catch (const ValidationError &) {
        return std::nullopt; // a tenant id that cannot be a path segment
    }
}

} // namespace ostrane
