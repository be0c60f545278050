#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QQueue>
#include <QUrl>

#include <functional>

namespace ostrane::test {

/// One request as it arrived: what went over the wire, byte for byte.
struct RecordedRequest {
    QByteArray method;
    /// The path after the base path ("auth/login"), percent-encoding kept as sent.
    QString path;
    /// The query as sent, without "?"; empty when none.
    QString query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    /// The first header of that name (case-insensitive), or a null array.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const { return !header(name).isNull(); }
};

/// A scripted answer.
struct StubResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    /// Answer only after this many milliseconds (the client's time limits, races).
    int delayMs = 0;
    /// Close the connection in the middle of the answer, as a failing network would: after a
    /// head announcing a body of `announcedLength` bytes and the first of them.
    bool dropConnection = false;
    QByteArray announcedLength = "100";

    static StubResponse json(int status, const QJsonValue &body);
    /// No whole answer: the connection closes after the status line.
    static StubResponse dropped();
    /// As dropped(), with the length announced as a list of the same length ("100, 100"), which
    /// HTTP lets a recipient read as one: Qt does not, and hands over the byte that came before
    /// the close as the whole answer.
    static StubResponse cutShort();
    /// {"data": payload}, the envelope of every successful answer of the API.
    static StubResponse data(const QJsonValue &payload);
    StubResponse &withHeader(QByteArray name, QByteArray value);
    StubResponse &withDelay(int milliseconds)
    {
        delayMs = milliseconds;
        return *this;
    }
};

/// A stand-in of the provider's REST API on loopback, over real HTTP or HTTPS.
/// Tests script answers per method and path and read back every request.
class StubApiServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    enum class Transport { Http, Https };
    using Handler = std::function<StubResponse(const RecordedRequest &)>;

    explicit StubApiServer(Transport transport = Transport::Http, QObject *parent = nullptr);

    /// Listens on 127.0.0.1 on the port, a free one by default. False when it could not.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }
    /// The API base address, "http(s)://127.0.0.1:<port>/v1".
    QUrl baseUrl() const;
    /// For HTTPS: the certificate authority that signed the server's certificate.
    QList<QSslCertificate> caCertificates() const { return m_caCertificates; }

    /// Queues an answer for method and path (relative to /v1/, without query). Answers given
    /// for one route are used in order; the last one then keeps answering until a new answer
    /// is given for that route, which takes its place.
    void route(const QByteArray &method, const QString &path, StubResponse response);
    void route(const QByteArray &method, const QString &path, Handler handler);
    /// Drops every answer queued for method and path, used or not, so this one alone answers
    /// from now on (a test's own answer in place of a fixture's).
    void replaceRoute(const QByteArray &method, const QString &path, StubResponse response);
    void replaceRoute(const QByteArray &method, const QString &path, Handler handler);
    /// Answers every request that no route takes (none: 404 "No route.").
    void setFallback(Handler handler) { m_fallback = std::move(handler); }
    /// Every request that arrived, oldest first.
    const QList<RecordedRequest> &requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QByteArray &method, const QString &path) const;
    void clearRequests() { m_requests.clear(); }

Q_SIGNALS:
    void requestReceived(const ostrane::test::RecordedRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void respond(const QHttpServerRequest &request, QTcpSocket *socket, const StubResponse &response);

    Transport m_transport;
    quint16 m_port = 0;
    QList<QSslCertificate> m_caCertificates;
    struct Route {
        QQueue<Handler> answers;
        /// The last answer has answered at least once.
        bool lastUsed = false;
    };
    QHash<QString, Route> m_routes;
    Handler m_fallback;
    QList<RecordedRequest> m_requests;
};

} // namespace ostrane::test
