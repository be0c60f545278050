/*
 * Drives one web socket through the connection states. An attempt runs from startConnecting()
 * through an optional token request to openTransport(), and onFrame() then hands each decoded
 * frame to the connection or to one of its channels. A lost transport or a failed attempt ends in
 * transportLost(), attemptFailed() or enterSuspended(), which lead back to startConnecting(),
 * mostly by way of the retry timer. setState() runs the listeners' code at once, so callers that
 * go on afterwards check first that the state is still the one they set.
 */
#include "calling/realtime/RealtimeConnection.h"

#include "calling/realtime/RealtimeChannel.h"

#include <QLoggingCategory>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

Q_LOGGING_CATEGORY(lcRealtime, "ostrane.calling.realtime")

namespace ostrane {

namespace {

// The protocol version this client speaks.
constexpr QStringView kProtocolVersion = u"6";

} // namespace

// m_connectionStateTtl reads m_options and not the parameter, which has been moved from by then.
// This relies on m_options being declared before it in the class.
RealtimeConnection::RealtimeConnection(RealtimeClientOptions options, TokenCallback tokenCallback,
                                       SyncScheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_tokenCallback(std::move(tokenCallback))
    , m_scheduler(scheduler)
    , m_connectionStateTtl(m_options.connectionStateTtl)
    , m_retryTimer(scheduler)
    , m_ttlTimer(scheduler)
    , m_connectTimer(scheduler)
    , m_tokenTimer(scheduler)
    , m_idleTimer(scheduler)
    , m_closeTimer(scheduler)
    , m_attemptThrottle(scheduler)
{
}

RealtimeConnection::~RealtimeConnection()
{
    // Cuts the socket's signals first, so that its destruction as a child object cannot call back
    // into a connection that is already partly destroyed.
    disposeTransport();
}

RealtimeChannel *RealtimeConnection::channel(const QString &name)
{
    // The reference is to the map's own slot, which operator[] creates as null for a new name, so
    // assigning to it also stores the channel.
    RealtimeChannel *&channel = m_channels[name];
    if (!channel)
        channel = new RealtimeChannel(name, *this);
    return channel;
}

// ---- opening and closing ---------------------------------------------------------------

void RealtimeConnection::open()
{
    switch (m_state) {
    case State::connecting:
    case State::connected:
    case State::closing:
        return;
    case State::initialized:
    case State::closed:
    case State::failed:
        // A fresh start forgets the earlier failures; otherwise an expired TTL from the last run
        // would send the first failed attempt straight to suspended.
        m_ttlExpired = false;
        m_retryCount = 0;
        m_tokenRetried = false;
        break;
    // Here open() only cuts the current wait short. The counters stay, so a failure after the TTL
    // has passed still leads back to suspended.
    case State::disconnected:
    case State::suspended:
        break;
    }
    startConnecting();
}

void RealtimeConnection::close()
{
    switch (m_state) {
    case State::closing:
    case State::closed:
        return;
    case State::connected:
        // The state changes before CLOSE goes out, so that a socket that drops from here on counts
        // as the end of closing and not as a loss to recover from.
        setState(State::closing);
        if (m_state != State::closing)
            return;
        send({.action = RealtimeProtocolMessage::Close});
        m_closeTimer.start(m_options.realtimeRequestTimeout, [this] { finishClose(); });
        return;
    // Without a CONNECTED transport there is nobody to send CLOSE to, so an attempt or a retry
    // wait is simply abandoned.
    default:
        finishClose();
    }
}

void RealtimeConnection::finishClose()
{
    // All clearing comes before setState(), because a listener may call open() at once and
    // clearing afterwards would destroy the new attempt. m_token is kept for such a reopening,
    // unlike in fail().
    disposeTransport();
    stopTimers();
    // An answer to a token request still under way no longer matches and is dropped.
    ++m_tokenGeneration;
    m_id.clear();
    m_key.clear();
    setState(State::closed);
}

void RealtimeConnection::fail(const RealtimeErrorInfo &reason)
{
    qCWarning(lcRealtime) << "connection failed:" << reason.code << reason.statusCode << reason.message;
    disposeTransport();
    stopTimers();
    ++m_tokenGeneration;
    m_id.clear();
    m_key.clear();
    // The next open() has to ask for a new token, unless useToken() supplies one first. With the
    // token empty, m_forceRenewal is not needed for that.
    m_token.clear();
    m_forceRenewal = false;
    setState(State::failed, reason);
}

void RealtimeConnection::stopTimers()
{
    for (RealtimeTimer *timer :
         {&m_retryTimer, &m_ttlTimer, &m_connectTimer, &m_tokenTimer, &m_idleTimer, &m_closeTimer, &m_attemptThrottle})
        timer->stop();
}

// ---- connecting ------------------------------------------------------------------------

void RealtimeConnection::startConnecting()
{
    m_retryTimer.stop();
    // The callback is empty because only isActive() matters: transportLost() uses it to see
    // whether the last attempt began too recently.
    m_attemptThrottle.start(m_options.minimumReconnectInterval, [] {});
    // Retries leave a running TTL timer alone, so it measures the whole outage from its first
    // attempt and not each attempt by itself.
    if (!m_ttlTimer.isActive() && !m_ttlExpired)
        m_ttlTimer.start(m_connectionStateTtl, [this] { onTtlExpired(); });
    // tokenRefused() comes here while still connecting, and its second try is not announced as
    // another change of state.
    if (m_state != State::connecting) {
        setState(State::connecting);
        if (m_state != State::connecting)
            return;
    }
    if (m_token.isEmpty() || m_forceRenewal)
        requestToken(false);
    else
        openTransport();
}

void RealtimeConnection::requestToken(bool inBand)
{
    // The answer and the timeout both carry this number and both raise the counter, so only the
    // first of them counts. If request 5 times out, the counter moves to 6 and a late answer
    // carrying 5 is ignored.
    const quint64 generation = ++m_tokenGeneration;
    // Started before the callback runs, since the owner may answer from inside it and onToken()
    // must then find the timer to stop.
    m_tokenTimer.start(m_options.realtimeRequestTimeout, [this, generation, inBand] {
        if (generation != m_tokenGeneration)
            return;
        ++m_tokenGeneration;
        onToken(RealtimeTokenResult::failure(RealtimeErrorInfo::tokenRequestTimeout()), inBand);
    });
    // The owner may hold the completion longer than the connection lives, so it checks this
    // pointer before touching any member.
    QPointer self(this);
    m_tokenCallback([self, generation, inBand](RealtimeTokenResult result) {
        if (!self || generation != self->m_tokenGeneration)
            return; // the connection is gone, or no longer waits for this answer
        ++self->m_tokenGeneration;
        self->onToken(std::move(result), inBand);
    });
}

void RealtimeConnection::onToken(RealtimeTokenResult result, bool inBand)
{
    m_tokenTimer.stop();
    // An answer counts only in the state its request belongs to. An in-band token that arrives
    // after the connection was lost is dropped, and the reconnect decides for itself which token
    // it needs.
    if (m_state != (inBand ? State::connected : State::connecting))
        return;
    if (!result.error && !result.token.isEmpty()) {
        m_token = std::move(result.token);
        m_forceRenewal = false;
        if (inBand)
            send({.action = RealtimeProtocolMessage::Auth, .auth = RealtimeAuthDetails{m_token}});
        else
            openTransport();
        return;
    }
    const RealtimeErrorInfo cause =
        result.error.value_or(RealtimeErrorInfo(40170, 401, QStringLiteral("The token callback gave no token")));
    qCWarning(lcRealtime) << "token request refused:" << cause.code << cause.statusCode;
    // A refusal (403) or a token that can never be renewed ends the connection; anything else
    // is retried like a network failure. In band, the current token keeps serving until the
    // service disconnects.
    if (cause.statusCode == 403 || cause.code == 40171 || cause.code == 40102)
        fail(RealtimeErrorInfo::authFailed(cause));
    else if (!inBand)
        attemptFailed(RealtimeErrorInfo::authFailed(cause));
}

void RealtimeConnection::openTransport()
{
    // Keeps to one socket at a time and resets m_transportConnected for the new one.
    disposeTransport();
    QUrl url;
    url.setScheme(m_options.tls ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(m_options.host);
    url.setPort(m_options.port);
    url.setPath(QStringLiteral("/"));
    QUrlQuery query;
    const auto add = [&query](const QString &key, const QString &value) {
        // QUrlQuery leaves a plus sign as it is, and many servers read that as a space; encoded as
        // %2B it arrives unchanged.
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("access_token"), m_token);
    add(QStringLiteral("format"), QStringLiteral("json"));
    add(QStringLiteral("v"), kProtocolVersion.toString());
    add(QStringLiteral("heartbeats"), QStringLiteral("true"));
    if (!m_options.echoMessages)
        add(QStringLiteral("echo"), QStringLiteral("false"));
    // The key outlives a lost transport but not finishClose() or fail(), so only a reconnect after
    // a loss asks to resume.
    if (!m_key.isEmpty())
        add(QStringLiteral("resume"), m_key);
    url.setQuery(query);

    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    QWebSocket *socket = m_socket;
    connect(socket, &QWebSocket::textMessageReceived, this, &RealtimeConnection::onFrame);
    // One failure can raise both error and disconnected. The first to arrive disposes of the
    // socket, so the second finds it replaced or gone and the loss is handled once.
    const auto closed = [this, socket] {
        if (socket == m_socket)
            onTransportClosed();
    };
    connect(socket, &QWebSocket::disconnected, this, closed);
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket, closed](QAbstractSocket::SocketError error) {
                if (socket != m_socket)
                    return;
                if (error != QAbstractSocket::SslHandshakeFailedError) {
                    closed();
                    return;
                }
                // Every later attempt would meet the same certificate: the connection fails
                // rather than retrying every few seconds.
                qCWarning(lcRealtime) << "TLS handshake failed:" << socket->errorString();
                fail(RealtimeErrorInfo::untrustedServer());
            });
    // Covers everything up to CONNECTED, not just the opening of the socket; onConnected() or
    // disposeTransport() stops it.
    m_connectTimer.start(m_options.realtimeRequestTimeout,
                         [this] { attemptFailed(RealtimeErrorInfo::connectionTimeout()); });
    socket->open(url); // the URL holds the token: it is never logged
}

// Can be called repeatedly: without a socket it only stops the two timers and clears the flag.
// Callers rely on this, as onDisconnected() disposes before transportLost() or attemptFailed()
// does so again.
void RealtimeConnection::disposeTransport()
{
    m_connectTimer.stop();
    m_idleTimer.stop();
    m_transportConnected = false;
    if (!m_socket)
        return;
    QWebSocket *socket = std::exchange(m_socket, nullptr);
    // Must come before abort(), which can emit disconnected at once and would make a deliberate
    // disposal look like a lost connection.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater(); // may be inside one of its own signals
}

bool RealtimeConnection::send(const RealtimeProtocolMessage &message)
{
    // An open socket is not enough: until CONNECTED has arrived, nothing is sent.
    if (!m_socket || !m_transportConnected)
        return false;
    m_socket->sendTextMessage(QString::fromUtf8(message.toJson()));
    return true;
}

// ---- what the service sends --------------------------------------------------------------

void RealtimeConnection::onFrame(const QString &text)
{
    // Before CONNECTED the connect timer is the one that watches for silence.
    if (m_transportConnected)
        restartIdleTimer(); // every frame counts as activity, heartbeats included
    RealtimeProtocolMessage message;
    try {
        message = RealtimeProtocolMessage::fromJson(text.toUtf8());
    } catch (const DecodeError &error) {
        qCWarning(lcRealtime) << "ignored an unreadable frame:" << error.description();
        return;
    }
    // value() gives null for an unknown name without adding an entry, so frames for channels
    // nobody asked for are dropped below.
    RealtimeChannel *channel = message.channel ? m_channels.value(*message.channel) : nullptr;
    switch (message.action) {
    case RealtimeProtocolMessage::Connected:
        onConnected(message);
        break;
    case RealtimeProtocolMessage::Disconnected:
        onDisconnected(message.error);
        break;
    case RealtimeProtocolMessage::Error:
        // An error that names a channel never touches the connection, even when that channel is
        // unknown here.
        if (message.channel) {
            if (channel)
                channel->onError(
                    message.error.value_or(RealtimeErrorInfo(50001, 500, QStringLiteral("Channel error"))));
        } else {
            onConnectionError(
                message.error.value_or(RealtimeErrorInfo(80000, 400, QStringLiteral("Connection failed"))));
        }
        break;
    case RealtimeProtocolMessage::Closed:
        finishClose();
        break;
    case RealtimeProtocolMessage::Auth:
        // The service asks for a new token while the connection stays up; the answer goes back as
        // an AUTH frame from onToken().
        if (m_state == State::connected)
            requestToken(true);
        break;
    case RealtimeProtocolMessage::Attached:
        if (channel)
            channel->onAttached(message);
        break;
    case RealtimeProtocolMessage::Detached:
        if (channel)
            channel->onDetached(message);
        break;
    case RealtimeProtocolMessage::Message:
        if (channel)
            channel->onMessage(message);
        break;
    default:
        break; // heartbeats, acknowledgements and what this client does not use
    }
}

void RealtimeConnection::onConnected(const RealtimeProtocolMessage &message)
{
    // A CONNECTED that arrives while closing must not bring the connection back.
    if (m_state != State::connecting && m_state != State::connected)
        return;
    m_connectTimer.stop();
    const RealtimeConnectionDetails details = message.connectionDetails.value_or(RealtimeConnectionDetails());
    const QString key = details.connectionKey.value_or(QString());
    const QString id = message.connectionId.value_or(QString());
    if (key.isEmpty() || id.isEmpty()) {
        qCWarning(lcRealtime) << "CONNECTED without connection id or key";
        // On a new transport this ends the attempt; on one that already works the frame is ignored
        // and the old id and key stay.
        if (!m_transportConnected)
            attemptFailed(RealtimeErrorInfo::disconnected());
        return;
    }
    if (details.connectionStateTtl && *details.connectionStateTtl > 0)
        m_connectionStateTtl = int(std::min<qint64>(*details.connectionStateTtl, std::numeric_limits<int>::max()));
    // Half the int range leaves room for restartIdleTimer() to add the request timeout without
    // overflow.
    if (details.maxIdleInterval)
        m_maxIdleInterval = int(std::clamp<qint64>(*details.maxIdleInterval, 0, std::numeric_limits<int>::max() / 2));
    m_id = id;
    m_key = key;
    // Only the first CONNECTED on a transport ends the outage. If the TTL timer ran on, it would
    // set m_ttlExpired during a good connection, and the next failed attempt would suspend it.
    if (!m_transportConnected) {
        m_transportConnected = true;
        m_retryCount = 0;
        m_tokenRetried = false;
        m_ttlTimer.stop();
        m_ttlExpired = false;
    }
    restartIdleTimer();
    // A new connection id after a resume carries the reason why continuity was lost.
    setState(State::connected, message.error);
}

void RealtimeConnection::onDisconnected(const std::optional<RealtimeErrorInfo> &error)
{
    const RealtimeErrorInfo reason = error.value_or(RealtimeErrorInfo::disconnected());
    disposeTransport();
    // Set in every state, so that the reconnect after a token expired on a live connection also
    // fetches a new one.
    if (reason.isTokenError())
        m_forceRenewal = true;
    switch (m_state) {
    case State::connected:
        transportLost(reason);
        break;
    case State::connecting:
        if (reason.isTokenError())
            tokenRefused(reason);
        else
            attemptFailed(reason);
        break;
    case State::closing:
        finishClose();
        break;
    default:
        break;
    }
}

void RealtimeConnection::onConnectionError(const RealtimeErrorInfo &error)
{
    // Unlike DISCONNECTED, an ERROR for the connection is final, except for a refused token while
    // connecting, which gets another try, and while closing, where it just completes the close.
    disposeTransport();
    if (m_state == State::connecting && error.isTokenError()) {
        m_forceRenewal = true;
        tokenRefused(error);
    } else if (m_state == State::closing) {
        finishClose();
    } else {
        fail(error);
    }
}

void RealtimeConnection::onTransportClosed()
{
    onDisconnected(std::nullopt); // as if the service had said DISCONNECTED without a reason
}

// ---- losing the connection ----------------------------------------------------------------

void RealtimeConnection::transportLost(const RealtimeErrorInfo &reason)
{
    qCInfo(lcRealtime) << "transport lost:" << reason.code << reason.statusCode;
    // After an idle timeout the silent socket is still open here; the other path has already
    // disposed of it.
    disposeTransport();
    setState(State::disconnected, reason);
    if (m_state != State::disconnected)
        return;
    // Reconnect (and resume) at once, but not more than once per minimum interval.
    if (m_attemptThrottle.isActive())
        m_retryTimer.start(m_options.minimumReconnectInterval, [this] { startConnecting(); });
    else
        startConnecting();
}

void RealtimeConnection::tokenRefused(const RealtimeErrorInfo &reason)
{
    // The first refusal in a run renews the token and reconnects at once. A second one takes the
    // normal delay, so a service that refuses every token is not asked in a tight loop.
    if (m_tokenRetried) {
        attemptFailed(reason);
        return;
    }
    m_tokenRetried = true;
    startConnecting(); // with a forced renewal
}

void RealtimeConnection::attemptFailed(const RealtimeErrorInfo &reason)
{
    qCInfo(lcRealtime) << "connection attempt failed:" << reason.code << reason.statusCode;
    disposeTransport();
    m_tokenTimer.stop();
    ++m_tokenGeneration;
    m_tokenRetried = false;
    // Once the TTL has passed, failures no longer go through disconnected and its growing delays.
    if (m_ttlExpired) {
        enterSuspended(reason);
        return;
    }
    setState(State::disconnected, reason);
    if (m_state != State::disconnected)
        return;
    // The count is raised first, so the first wait uses attempt 1. With the default options that
    // is 12 to 15 s, the second 16 to 20 s, and from the fourth on 24 to 30 s.
    m_retryTimer.start(m_options.retryDelay(m_options.disconnectedRetryTimeout, ++m_retryCount),
                       [this] { startConnecting(); });
}

void RealtimeConnection::onTtlExpired()
{
    m_ttlExpired = true;
    // While an attempt is running only the flag is set, and the outcome of that attempt decides
    // between connected and suspended.
    if (m_state == State::disconnected)
        enterSuspended(RealtimeErrorInfo::suspended());
}

void RealtimeConnection::enterSuspended(const RealtimeErrorInfo &reason)
{
    // Coming from disconnected, the shorter retry is still pending and is replaced by the
    // suspended one, whose delay is fixed and does not grow. m_ttlExpired stays set, so further
    // failed attempts return here.
    m_retryTimer.stop();
    m_retryCount = 0;
    setState(State::suspended, reason);
    if (m_state != State::suspended)
        return;
    m_retryTimer.start(m_options.suspendedRetryTimeout, [this] { startConnecting(); });
}

void RealtimeConnection::restartIdleTimer()
{
    // Zero, the value until the service names an interval, means that silence is not limited.
    if (m_maxIdleInterval <= 0) {
        m_idleTimer.stop();
        return;
    }
    // With an interval of 15000 ms and the default request timeout, 25000 ms without a frame count
    // as a lost transport.
    const int limit = m_maxIdleInterval + m_options.realtimeRequestTimeout;
    m_idleTimer.start(limit, [this, limit] {
        if (m_state == State::connected)
            transportLost(RealtimeErrorInfo::idleTimeout(limit));
    });
}

void RealtimeConnection::setState(State state, const std::optional<RealtimeErrorInfo> &reason)
{
    // A change without a reason, such as closing, keeps the earlier one readable through
    // errorReason().
    if (reason)
        m_errorReason = reason;
    const State previous = m_state;
    m_state = state;
    QPointer self(this);
    Q_EMIT stateChanged({previous, state, reason});
    // An update from connected to connected is signalled to listeners, but channels are told only
    // of real changes.
    if (!self || previous == state)
        return;
    const QList<RealtimeChannel *> channels = m_channels.values(); // a listener may add one
    for (RealtimeChannel *channel : channels) {
        // A nested setState() has already told the channels about the newer state, and going on
        // would give the rest an outdated one after it.
        if (m_state != state)
            return; // a listener moved the connection on
        channel->onConnectionState(state, reason);
        if (!self)
            return;
    }
}

} // namespace ostrane
