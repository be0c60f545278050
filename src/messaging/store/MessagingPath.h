#pragma once

#include <QString>

#include <optional>

namespace ostrane {

class QuorvelSession;

/// "tenants/" + the signed-in user's tenant id + "/messaging/" + subPath: where every messaging
/// resource of the account lives. None without a session, without a signed-in user, or for a
/// tenant id that cannot be a path segment; nothing is sent then.
std::optional<QString> messagingPath(const QuorvelSession *session, const QString &subPath);

} // namespace ostrane
