/*
 * Answers HTTP requests from scripted queues and keeps a log of what arrived. Each request is
 * recorded and announced by signal, then matched by method and path to a route whose handler makes
 * the answer; without a route the fallback answers, and without a fallback a 404. respond() then
 * sends the answer at once, after a delay, or breaks the connection partway. Routes change as they
 * are used, so the order of route() calls and requests decides which answer a request gets.
 */
#include "support/StubApiServer.h"

#include "support/TestCertificates.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTimer>

namespace ostrane::test {

namespace {

constexpr QStringView kBasePath = u"/v1/";

// The query is not part of the key, so requests that differ only in their query share one queue of
// answers.
QString routeKey(const QByteArray &method, const QString &path)
{
    return QString::fromLatin1(method) + u' ' + path;
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    // Methods not listed above share one name, and a route for them must be given under it.
    default:
        return "OTHER";
    }
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value.isNull() ? QByteArray("") : value;
    }
    return {};
}

StubResponse StubResponse::dropped()
{
    StubResponse response;
    response.dropConnection = true;
    return response;
}

StubResponse StubResponse::cutShort()
{
    StubResponse response = dropped();
    // Only the announced length differs from dropped(); respond() writes it into the head as it
    // stands.
    response.announcedLength = "100, 100";
    return response;
}

StubResponse StubResponse::json(int status, const QJsonValue &body)
{
    StubResponse response;
    response.status = status;
    response.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    // Only arrays and objects are carried over: a plain string, number or null has no object form
    // and is sent as {}.
    response.body = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                   : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    return response;
}

StubResponse StubResponse::data(const QJsonValue &payload)
{
    return json(200, QJsonObject{{QStringLiteral("data"), payload}});
}

StubResponse &StubResponse::withHeader(QByteArray name, QByteArray value)
{
    headers.append({std::move(name), std::move(value)});
    return *this;
}

StubApiServer::StubApiServer(Transport transport, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_transport(transport)
{
    if (m_transport == Transport::Https) {
        // The certificate must be in place before start() listens. The authority's certificate is
        // kept so that a client can be told to accept this server.
        const TestCertificates &certificates = TestCertificates::shared();
        sslSetup(certificates.serverCertificate(), certificates.serverKey());
        m_caCertificates = {certificates.caCertificate()};
    }
}

bool StubApiServer::start(quint16 port)
{
    // With port 0 the system picks a free port, and listen() returns the one in use, or 0 on
    // failure.
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QUrl StubApiServer::baseUrl() const
{
    const QString scheme = m_transport == Transport::Https ? QStringLiteral("https") : QStringLiteral("http");
    // Useful only after start() has succeeded; until then the port in it is 0.
    return QUrl(scheme + QStringLiteral("://127.0.0.1:") + QString::number(m_port) + QStringLiteral("/v1"));
}

void StubApiServer::route(const QByteArray &method, const QString &path, StubResponse response)
{
    // The fixed answer is wrapped in a handler that returns a fresh copy for each request, so both
    // kinds of answer share one queue.
    route(method, path, [response = std::move(response)](const RecordedRequest &) { return response; });
}

void StubApiServer::route(const QByteArray &method, const QString &path, Handler handler)
{
    Route &route = m_routes[routeKey(method, path)];
    // With A and B queued, the first request takes A and the second gets B, which stays and sets
    // lastUsed. A later route() with C then clears B, so the third request gets C. Had B not
    // answered yet, C would queue behind it.
    if (route.lastUsed)
        route.answers.clear();
    route.lastUsed = false;
    route.answers.append(std::move(handler));
}

void StubApiServer::replaceRoute(const QByteArray &method, const QString &path, StubResponse response)
{
    replaceRoute(method, path, [response = std::move(response)](const RecordedRequest &) { return response; });
}

void StubApiServer::replaceRoute(const QByteArray &method, const QString &path, Handler handler)
{
    // Removing the entry also forgets lastUsed, so the next call starts a new queue.
    m_routes.remove(routeKey(method, path));
    route(method, path, std::move(handler));
}

QList<RecordedRequest> StubApiServer::requestsTo(const QByteArray &method, const QString &path) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &request : m_requests) {
        if (request.method == method && request.path == path)
            out.append(request);
    }
    return out;
}

bool StubApiServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    const QString fullPath = request.url().path(QUrl::FullyEncoded);
    // A request for /v1/auth/login is recorded as "auth/login"; a path outside the base keeps its
    // leading slash and full form.
    recorded.path = fullPath.startsWith(kBasePath) ? fullPath.mid(kBasePath.size()) : fullPath;
    recorded.query = request.url().query(QUrl::FullyEncoded);
    recorded.headers = request.headers();
    recorded.body = request.body();
    // Recorded before any answer, so dropped and unrouted requests are in the log too. The routes
    // are looked up only after the signal, so a directly connected slot can still add the route
    // for this request.
    m_requests.append(recorded);
    Q_EMIT requestReceived(recorded);

    auto it = m_routes.find(routeKey(recorded.method, recorded.path));
    if (it == m_routes.end() || it->answers.isEmpty()) {
        if (!m_fallback)
            return false;
        respond(request, socket, m_fallback(recorded));
        return true;
    }
    it->lastUsed = it->answers.size() == 1;
    // Taken as a copy because the handler may itself call route() and change the queue it came
    // from. lastUsed is already set by then, so a final handler that adds an answer for its own
    // route is replaced by it.
    const Handler handler = it->lastUsed ? it->answers.head() : it->answers.dequeue();
    respond(request, socket, handler(recorded));
    return true;
}

void StubApiServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    respond(request, socket,
            StubResponse::json(404,
                               QJsonObject{{QStringLiteral("error"),
                                            QJsonObject{{QStringLiteral("code"), QStringLiteral("not_found")},
                                                        {QStringLiteral("message"), QStringLiteral("No route.")}}}}));
}

void StubApiServer::respond(const QHttpServerRequest &request, QTcpSocket *socket, const StubResponse &response)
{
    if (response.dropConnection) {
        // The start of an answer, then the end of the connection: with part of the answer
        // already read the client cannot send the request again, so it sees the network fail.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + response.announcedLength + "\r\n\r\n{");
        // Closes only after the pending bytes are written, so the client does receive the head and
        // the one byte of body.
        socket->disconnectFromHost();
        return;
    }
    // A responder can be moved but not copied, while the send lambda is copied into the timer
    // below; the shared pointer lets the copies use one responder. The response is captured by
    // value because a delayed send outlives this call.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    auto send = [responder, response] {
        responder->writeStatusLine(QHttpServerResponder::StatusCode(response.status));
        for (const auto &[name, value] : response.headers)
            responder->writeHeader(name, value);
        responder->writeHeader("Content-Length", QByteArray::number(response.body.size()));
        responder->writeBody(response.body);
    };
    if (response.delayMs <= 0) {
        send();
        return;
    }
    // The client may hang up during the delay; the guard then turns null and nothing is written.
    // With this object as the timer's context, destroying the server also cancels the pending
    // answer.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(response.delayMs, this, [guard, send] {
        if (guard)
            send();
    });
}

} // namespace ostrane::test
