/*
 * Sends the reads, consents and withdrawals of AI permissions through the live session, all on one
 * resource name. Each coroutine takes its arguments by value, so its frame owns them while the
 * request is suspended and the caller's copies may go.
 */
#include "foundation/ai/AIPermissionRequests.h"

#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/session/LiveSession.h"

namespace ostrane::AIPermissionRequests {

namespace {

QString resource()
{
    return QStringLiteral("ai-permissions");
}

} // namespace

// Scope, kind and version go back exactly as the disclosure carries them; kind "personal" gives
// `affirmed` false.
JSONObject acceptanceBody(const AIDisclosure &disclosure)
{
    return {
        {QStringLiteral("scope"), disclosure.scope},
        {QStringLiteral("kind"), disclosure.kind},
        {QStringLiteral("version"), disclosure.version},
        // From the kind alone: the sheet's check box only decides whether Accept can be pressed.
        {QStringLiteral("affirmed"), disclosure.kind == u"account"},
    };
}

QString withdrawalPath(const QString &kind, const QString &scope)
{
    // The scope comes from the server: one segment each, so it can add no segment or query.
    return resource() + u'/' + pathSegment(kind) + u'/' + pathSegment(scope);
}

QCoro::Task<std::optional<AIPermissionsListing>> listing(QPointer<QuorvelSession> session)
{
    co_return co_await liveSession(session)->request<std::optional<AIPermissionsListing>>(resource(),
                                                                                          QStringLiteral("GET"));
}

QCoro::Task<> accept(QPointer<QuorvelSession> session, AIDisclosure disclosure)
{
    // The result type is not optional here, unlike in the other two requests, and the decoded
    // listing is discarded; a caller that needs the new state asks for the listing.
    co_await liveSession(session)->request<AIPermissionsListing>(resource(), QStringLiteral("POST"),
                                                                 acceptanceBody(disclosure));
}

QCoro::Task<std::optional<AIPermissionsListing>> withdraw(QPointer<QuorvelSession> session, QString kind, QString scope)
{
    // Held in a local so the path lives in the coroutine's frame until the reply arrives.
    const QString path = withdrawalPath(kind, scope);
    co_return co_await liveSession(session)->request<std::optional<AIPermissionsListing>>(path,
                                                                                          QStringLiteral("DELETE"));
}

} // namespace ostrane::AIPermissionRequests
