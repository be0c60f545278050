#pragma once

#include "foundation/api/JSONValue.h"
#include "foundation/records/AIPermissionsListing.h"

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

class QuorvelSession;

/// The three requests of the `ai-permissions` resource, each an authenticated request of the
/// session with a whole path (so each can itself raise an AI question and repeat once). Throw
/// what the session's request throws; CancelledError also when the session is gone.
namespace AIPermissionRequests {

/// The acceptance body: scope, kind, version, and `affirmed` true exactly for kind "account".
JSONObject acceptanceBody(const AIDisclosure &disclosure);
/// "ai-permissions/<kind>/<scope>", each part one path segment.
QString withdrawalPath(const QString &kind, const QString &scope);

/// GET: the listing; none when the server sends `data` null.
QCoro::Task<std::optional<AIPermissionsListing>> listing(QPointer<QuorvelSession> session);
/// POST: records the consent to one disclosure; the listing in the reply is read, then dropped.
QCoro::Task<> accept(QPointer<QuorvelSession> session, AIDisclosure disclosure);
/// DELETE: turns a feature off for the account ("account") or withdraws the person's own
/// permission ("personal"); the listing afterwards, none when `data` is null.
QCoro::Task<std::optional<AIPermissionsListing>> withdraw(QPointer<QuorvelSession> session, QString kind,
                                                          QString scope);

} // namespace AIPermissionRequests

} // namespace ostrane
