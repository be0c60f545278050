/*
 * Carries the signalling messages as protobuf frames over a WebSocket. After open, each readable
 * frame is handed on through received, and once startKeepAlive is called a timer sends pings while
 * another watches for silence. m_finished marks the end: leave and abandon set it before closing
 * the socket, so a deliberate end is not reported as a loss. open clears it again.
 */
#include "calling/mediaroom/signal/SignalConnection.h"

#include "calling/mediaroom/signal/SignalFrames.h"

#include <algorithm>

#include <QDateTime>
#include <QLoggingCategory>
#include <QUrlQuery>
#include <QWebSocket>

Q_LOGGING_CATEGORY(lcSignal, "ostrane.calling.signal")

namespace ostrane {

namespace {
// Dual peer connections on /rtc; resumption is never asked for (we always rejoin).
constexpr auto protocolVersion = "15";
constexpr auto clientName = "cpp";
constexpr auto clientVersion = "0.1.0";
} // namespace

SignalConnection::SignalConnection(QObject *parent)
    : QObject(parent)
    , m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this))
{
    connect(m_socket, &QWebSocket::connected, this, &SignalConnection::opened);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &SignalConnection::onBinary);
    // Reached unfinished only when the connection closed without our doing.
    connect(m_socket, &QWebSocket::disconnected, this, [this] {
        if (m_finished)
            return;
        finish();
        Q_EMIT lost(u"signal connection closed"_qs);
    });
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError error) {
                if (m_finished || error != QAbstractSocket::SslHandshakeFailedError)
                    return;
                qCWarning(lcSignal) << "TLS handshake failed:" << m_socket->errorString();
                // Finishes first, so the socket's closing does not report lost on top of
                // untrusted.
                abandon();
                Q_EMIT untrusted();
            });
    m_pingTimer.callOnTimeout(this, &SignalConnection::sendPing);
    m_silenceTimer.setSingleShot(true);
    m_silenceTimer.callOnTimeout(this, [this] {
        if (m_finished)
            return;
        qCInfo(lcSignal) << "server silent beyond its time-out";
        abandon();
        Q_EMIT lost(u"signal connection timed out"_qs);
    });
}

SignalConnection::~SignalConnection()
{
    // A socket signal that still arrives during teardown then finds the connection finished and
    // reports nothing.
    m_finished = true;
}

// The scheme https or wss gives wss, and anything else gives ws. Trailing slashes are removed
// before the endpoint is added, so the path /base/ becomes /base/rtc rather than /base//rtc. An
// existing query or fragment is replaced.
QUrl SignalConnection::signalUrl(const QUrl &roomUrl, const QString &token)
{
    QUrl url = roomUrl;
    const QString scheme = roomUrl.scheme().toLower();
    url.setScheme(scheme == u"https"_qs || scheme == u"wss"_qs ? u"wss"_qs : u"ws"_qs);
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u"/rtc"_qs);
    QUrlQuery query;
    // Encoded beforehand, because QUrlQuery leaves some characters, such as a plus sign, as they
    // are.
    query.addQueryItem(u"access_token"_qs, QString::fromUtf8(QUrl::toPercentEncoding(token)));
    query.addQueryItem(u"auto_subscribe"_qs, u"1"_qs);
    query.addQueryItem(u"adaptive_stream"_qs, u"0"_qs);
    query.addQueryItem(u"protocol"_qs, QString::fromLatin1(protocolVersion));
    query.addQueryItem(u"sdk"_qs, QString::fromLatin1(clientName));
    query.addQueryItem(u"version"_qs, QString::fromLatin1(clientVersion));
    query.addQueryItem(u"os"_qs, u"linux"_qs);
    url.setQuery(query);
    url.setFragment({});
    return url;
}

void SignalConnection::open(const QUrl &roomUrl, const QString &token)
{
    m_finished = false;
    m_socket->open(signalUrl(roomUrl, token));
}

// A figure of zero or less leaves its timer as it was. An interval of 10 pings every 10000 ms.
void SignalConnection::startKeepAlive(int intervalSeconds, int timeoutSeconds)
{
    // The server's figures are taken within an hour, so no value it sends can overflow the
    // timers' milliseconds and switch the keep-alive off.
    if (intervalSeconds > 0)
        m_pingTimer.start(std::min(intervalSeconds, maxKeepAliveSeconds) * 1000);
    if (timeoutSeconds > 0) {
        m_silenceTimer.setInterval(std::min(timeoutSeconds, maxKeepAliveSeconds) * 1000);
        m_silenceTimer.start();
    }
}

// Returns false without queueing anything when the connection is not open. A request that
// serializes to nothing writes 0 bytes and still counts as sent.
bool SignalConnection::send(const wire::SignalRequest &request)
{
    if (!isOpen())
        return false;
    const std::string bytes = request.SerializeAsString();
    return m_socket->sendBinaryMessage(QByteArray(bytes.data(), qsizetype(bytes.size()))) > 0 || bytes.empty();
}

// The leave request must go out before finish, after which isOpen is false and send refuses.
void SignalConnection::leave()
{
    if (isOpen()) {
        wire::SignalRequest request;
        request.mutable_leave()->set_reason(wire::CLIENT_INITIATED);
        request.mutable_leave()->set_action(wire::LeaveRequest::DISCONNECT);
        send(request);
    }
    finish();
    m_socket->close(QWebSocketProtocol::CloseCodeNormal);
}

// Drops the socket at once, without a leave request, for a server that is silent, refused or
// already leaving.
void SignalConnection::abandon()
{
    finish();
    m_socket->abort();
}

bool SignalConnection::isOpen() const
{
    return !m_finished && m_socket->state() == QAbstractSocket::ConnectedState;
}

void SignalConnection::finish()
{
    m_finished = true;
    m_pingTimer.stop();
    m_silenceTimer.stop();
}

void SignalConnection::onBinary(const QByteArray &frame)
{
    if (m_finished)
        return;
    // Any frame counts as a sign of life, not just a pong, and even one that cannot be parsed. An
    // interval of 0 means no time-out was set.
    if (m_silenceTimer.interval() > 0)
        m_silenceTimer.start();
    wire::SignalResponse response;
    if (!response.ParseFromArray(frame.constData(), int(frame.size()))) {
        Q_EMIT malformed(u"an unreadable signal frame of %1 bytes"_qs.arg(frame.size()));
        return;
    }
    if (response.has_pong_resp()) {
        // A pong names the ping it answers by its timestamp; one from the future or from longer
        // ago than the silence allowed is not a round trip, so the last good figure stays.
        if (const std::optional<qint64> rtt =
                SignalFrames::pongRoundTrip(response.pong_resp().last_ping_timestamp(),
                                            QDateTime::currentMSecsSinceEpoch(), qint64(maxKeepAliveSeconds) * 1000))
            m_rtt = *rtt;
    }
    // Pongs are passed on as well.
    Q_EMIT received(response);
}

// Reports the last accepted round trip along with the time, which the pong brings back for the
// next measurement.
void SignalConnection::sendPing()
{
    wire::SignalRequest request;
    request.mutable_ping_req()->set_timestamp(QDateTime::currentMSecsSinceEpoch());
    request.mutable_ping_req()->set_rtt(m_rtt);
    send(request);
}

} // namespace ostrane
