/*
 * Runs an authenticated request in up to two tries. The first part settles the path and the second
 * builds a client from the session's current record, so a repeat after consent picks up whatever
 * token is current then. Every suspension may outlive the session or see it change, so the code
 * checks the pointer, token or identity again after each wait before acting on the session.
 */
#include "foundation/session/RequestSequence.h"

#include "foundation/api/APIClient.h"
#include "foundation/api/APIError.h"
#include "foundation/dates/QuorvelDate.h"
#include "foundation/session/QuorvelSession.h"

namespace ostrane {

QCoro::Task<QByteArray> RequestSequence::run(QPointer<QuorvelSession> session, SessionRequest request)
{
    if (!session)
        throw CancelledError();
    if (request.tenantScoped) {
        const auto &user = session->user();
        if (!user)
            throw APIError::sessionExpired(); // nobody signed in: nothing sent, nothing ended
        // Rewritten once, before either try, so the repeat goes to the same tenant path without a
        // second lookup of the user.
        request.path = user->tenantPath(request.path);
        request.tenantScoped = false;
    }

    // C++ forbids co_await inside a catch handler, so the refusal is carried out of it and the
    // question is asked afterwards.
    std::optional<APIError> refusal;
    try {
        // Passes a copy, because the request is needed whole for a repeat; only the last try may
        // move it.
        co_return co_await attempt(session, request);
    } catch (const APIError &error) {
        if (!session || !asksForConsent(error, *session))
            throw;
        refusal = error;
    }

    // Read before the question opens, to be compared with the identity found once it closes.
    const QUuid asker = session->identity();
    const bool allowed = co_await session->aiPermission()->ask(*refusal->detail()->permissions, asker);
    // The answer belongs to the session that asked; a repeat must never carry another's token.
    if (!session || session->identity() != asker)
        throw CancelledError();
    if (!allowed)
        throw APIError::aiDeclined();
    co_return co_await attempt(session, std::move(request));
}

QCoro::Task<QByteArray> RequestSequence::attempt(QPointer<QuorvelSession> session, SessionRequest request)
{
    const std::optional<SessionRecord> record = session->record();
    if (!record || QuorvelDate::hasPassed(record->expires_at, session->clock().now())) {
        // A restore still running has adopted no record yet; ending here would delete the saved
        // item and cancel the restore.
        if (record || !session->restoring())
            session->end();
        throw APIError::sessionExpired();
    }
    const QString token = record->access_token;
    const bool answerOutlivesToken = request.answerOutlivesToken;
    // Server and token come from the same record copy, so a token is not paired with another
    // record's server.
    const APIClient client(ServerAddress::parse(record->server, session->allowLocalHTTP()), token);
    APIRequest sent{.path = std::move(request.path),
                    .method = std::move(request.method),
                    .json = std::move(request.json),
                    .multipart = std::move(request.multipart),
                    .headers = std::move(request.headers)};
    if (request.maxReplyBytes) {
        sent.maxReplyBytes = *request.maxReplyBytes;
        sent.tooLargeText = QStringLiteral("The file is too large to download.");
    }

    // Compares with the token that was sent, not merely for a signed-in session. If token A is
    // replaced by B while the request is out, a late 401 for A leaves B's session running.
    auto tokenInUse = [&session, &token] {
        return session && session->record() && session->record()->access_token == token;
    };
    QByteArray reply;
    try {
        reply = co_await client.request(std::move(sent));
    } catch (const APIError &error) {
        if (error.status() == 401 && tokenInUse()) {
            session->end();
            session->setError(error.description());
        }
        throw;
    }
    if (!answerOutlivesToken && !tokenInUse())
        throw CancelledError(); // the session ended or changed hands while the request was out
    co_return reply;
}

bool RequestSequence::asksForConsent(const APIError &error, const QuorvelSession &session)
{
    // The two permission checks also cover run(), which dereferences the permissions without
    // testing them. With no presenter nobody could be asked, so the 403 goes to the caller as it
    // came.
    return error.status() == 403 && error.code() == u"ai_permission_required"
        && !session.aiPermission()->presenters().isEmpty() && error.detail()->permissions
        && !error.detail()->permissions->isEmpty();
}

} // namespace ostrane
