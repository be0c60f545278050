#pragma once

#include "foundation/api/APIRequest.h"
#include "foundation/api/EnvelopeReader.h"
#include "foundation/api/ServerAddress.h"
#include "foundation/api/URLSession.h"

#include <QNetworkRequest>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

/// Sends one REST request and returns the reply body of a 2xx answer; every other outcome is an
/// error: APIError for an answer outside 2xx (a redirect included: redirects are never
/// followed), ValidationError for a refused path or a reply that is not HTTP, CancelledError for
/// a cancelled transfer or a closed network session, NetworkError for a transport failure (an
/// answer shorter than the length it announced included: its connection was lost). It never
/// retries and never touches the session. The reply headers feed AppUpdate and ServiceStatus,
/// whatever the status.
///
/// A plain value (server, optional token, network session) fixed when made; copies are cheap.
/// Main thread: the transfer itself runs in Qt's network thread.
class APIClient
{
public:
    explicit APIClient(ServerAddress server, std::optional<QString> token = std::nullopt,
                       URLSession *session = sharedURLSession());

    /// The application's one network session, made on first use: no cache, a cookie jar that
    /// keeps nothing, redirects not followed, a 30-second transfer limit by default. It closes
    /// when the application's event loop ends, so no request is left waiting at exit, and goes
    /// as the application object ends, while that object still stands.
    static URLSession *sharedURLSession();

    const ServerAddress &server() const { return m_server; }
    const std::optional<QString> &token() const { return m_token; }

    QCoro::Task<QByteArray> request(APIRequest request) const;

    /// One request whose answer's `data` is decoded as T; an undecodable answer is the
    /// unreadable-reply ValidationError. Nothing else is added: no session checks, no retries.
    template<typename T>
    QCoro::Task<T> fetch(QString path, QString method, std::optional<JSONObject> body = std::nullopt) const
    {
        // A named request: g++ 12 destroys a temporary argument of a co_await expression twice.
        APIRequest sent{.path = std::move(path), .method = std::move(method), .json = std::move(body)};
        const QByteArray reply = co_await request(std::move(sent));
        co_return decodeEnvelope<T>(reply);
    }

    /// The absolute address of a path below server. Throws ValidationError "Invalid API path."
    /// for a path that is not a plain relative path (a scheme, a host, a fragment, a leading "/",
    /// a backslash, a "." or ".." segment or a control character, also when percent-encoded) or
    /// that would leave the base address.
    static QUrl resolve(const ServerAddress &server, const QString &path);

private:
    static QCoro::Task<QByteArray> send(APIClient client, APIRequest request);

    ServerAddress m_server;
    std::optional<QString> m_token;
    URLSession *m_session;
};

} // namespace ostrane
