/*
 * Plays the service side of a publish/subscribe protocol, JSON over web sockets, for tests.
 * accept() checks each new socket and either refuses it or ties it to a Connection, a new one or
 * one found by its resume key; later frames go through onFrame() to the code for their action.
 * Messages published by clients and by tests meet in deliver(), which numbers them per channel and
 * sends them, or queues them where the transport is gone. A Connection outlives its socket: a null
 * socket marks one that can be resumed, and handleAttach() replays its queue if the client's
 * serial shows no gap.
 */
#include "support/StubRealtimeServer.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUuid>
#include <QWebSocket>
#include <QWebSocketServer>

namespace ostrane::test {

namespace {

// Protocol message actions.
enum Action {
    Heartbeat = 0,
    Ack = 1,
    Connected = 4,
    Disconnect = 5,
    Disconnected = 6,
    Close = 7,
    Closed = 8,
    Error = 9,
    Attach = 10,
    Attached = 11,
    Detach = 12,
    Detached = 13,
    Message = 15,
    Auth = 17,
};

// ATTACHED flags: RESUMED, and the granted modes PRESENCE, PUBLISH, SUBSCRIBE, PRESENCE_SUBSCRIBE.
constexpr qint64 kResumedFlag = 1 << 2;
// Bits 16 to 19 add up to 983040, so an ATTACHED frame carries 983040 for a fresh attachment and
// 983044 when kResumedFlag is added.
constexpr qint64 kGrantedModes = (1 << 16) | (1 << 17) | (1 << 18) | (1 << 19);

const QString kServerId = QStringLiteral("stand-in");
// The connection id that stands for the service's own publisher.
const QString kPublisherConnectionId = QStringLiteral("stand-in-publisher");

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Takes the first twelve hex digits of a random UUID; the Id128 form has no braces or dashes, so
// the text can be joined into keys and ids without escaping.
QString randomText()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(12);
}

} // namespace

StubRealtimeServer::StubRealtimeServer(QObject *parent)
    : QObject(parent)
    , m_server(new QWebSocketServer(QStringLiteral("stand-in"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_server, &QWebSocketServer::newConnection, this, &StubRealtimeServer::onNewConnection);
    connect(&m_heartbeat, &QTimer::timeout, this, &StubRealtimeServer::heartbeat);
    // Starts the timer with the default idle interval; ticks before the first client connects find
    // no connections and send nothing.
    setHeartbeatsEnabled(true);
}

// The sockets are children and are deleted by the QObject destructor, after the members here are
// gone. Cutting their signals first keeps a late disconnected signal from running
// onTransportGone() on a destroyed m_connections.
StubRealtimeServer::~StubRealtimeServer()
{
    for (QWebSocket *socket : findChildren<QWebSocket *>())
        socket->disconnect(this);
}

// With port 0 the system picks a free port, so the caller has to read port() after this has
// returned true.
bool StubRealtimeServer::start(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 StubRealtimeServer::port() const
{
    return m_server->serverPort();
}

QJsonObject StubRealtimeServer::error(int code, int statusCode, const QString &message)
{
    return {{QStringLiteral("code"), code},
            {QStringLiteral("statusCode"), statusCode},
            {QStringLiteral("message"), message},
            {QStringLiteral("href"), QStringLiteral("https://help.example.invalid/error/%1").arg(code)}};
}

// A null socket is skipped, so callers may pass a connection's socket without checking whether its
// transport is still there.
void StubRealtimeServer::send(QWebSocket *socket, const QJsonObject &frame)
{
    if (socket)
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

// ---- connecting ------------------------------------------------------------------------

void StubRealtimeServer::onNewConnection()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied each
    // time.
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        // Moves ownership from the web socket server to this object, where the destructor finds
        // the socket through findChildren().
        socket->setParent(this);
        // The handlers are linked before accept() runs, so a socket refused there still reaches
        // onTransportGone() and is deleted.
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &text) { onFrame(socket, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { onTransportGone(socket); });
        accept(socket);
    }
}

// Checks path, format and token in that order and stops at the first failure, then resumes or
// creates the Connection. No Connection is made or changed for a refused request.
void StubRealtimeServer::accept(QWebSocket *socket)
{
    const QUrl url = socket->requestUrl();
    const QUrlQuery query(url);
    // Recorded before the checks, so tests also see the requests that are refused.
    m_requests.append(query);

    if (!url.path().isEmpty() && url.path() != u"/") {
        refuse(socket, Error, error(40400, 404, QStringLiteral("Not found")));
        return;
    }
    if (query.queryItemValue(QStringLiteral("format")) != u"json") {
        refuse(socket, Error, error(40000, 400, QStringLiteral("Only the json format is served here")));
        return;
    }
    // Full decoding is needed because the default form may leave percent escapes in place, and the
    // token is compared as plain text with m_tokens. access_token wins if both spellings are
    // present.
    QString token = query.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
    if (token.isEmpty())
        token = query.queryItemValue(QStringLiteral("accessToken"), QUrl::FullyDecoded);
    if (token.isEmpty()) {
        refuse(socket, Error, error(40101, 401, QStringLiteral("Invalid credentials")));
        return;
    }
    // A missing token has already been answered with 40101; here the token is present but not in
    // m_tokens, because it was never accepted or has expired. m_tokenRefusal picks the action of
    // the answer, while the error is the same 40142.
    if (!m_tokens.contains(token)) {
        refuse(socket, m_tokenRefusal == TokenRefusal::Error ? Error : Disconnected,
               error(40142, 401, QStringLiteral("Token expired")));
        return;
    }

    const QString resumeKey = query.queryItemValue(QStringLiteral("resume"), QUrl::FullyDecoded);
    std::shared_ptr<Connection> connection = resumeKey.isEmpty() ? nullptr : byKey(resumeKey);
    QJsonValue resumeError;
    if (connection) {
        if (connection->socket) { // the old transport is superseded
            // With its signals cut, the old socket no longer reaches onTransportGone(), so
            // transportClosed is not emitted for it and it must be deleted here.
            connection->socket->disconnect(this);
            connection->socket->abort();
            connection->socket->deleteLater();
        }
        // Stays set for the rest of the connection's life. handleAttach() needs it before it
        // treats an attachment as continuous.
        connection->resumed = true;
    } else {
        // A resume key that matches nothing does not refuse the client: it gets a new connection
        // with a new id, and CONNECTED carries the 80008 error to say that the old state is lost.
        if (!resumeKey.isEmpty())
            resumeError = error(80008, 400, QStringLiteral("Unable to recover connection: not found"));
        connection = std::make_shared<Connection>();
        connection->id = QStringLiteral("conn-%1").arg(++m_nextId);
        m_connections.append(connection);
    }
    // The key is renewed on every connect, so a key works for one resume only and byKey() no
    // longer finds the previous one. The id part stays: conn-1 has keys of the form conn-1! and
    // twelve hex digits.
    connection->key = connection->id + u'!' + randomText();
    // Token and echo are taken from the new request on a resume too, which lets a client come back
    // with a fresh token after expireToken().
    connection->token = token;
    connection->echo = query.queryItemValue(QStringLiteral("echo")) != u"false";
    connection->socket = socket;
    sendConnected(*connection, resumeError);
}

// Sent after a connect or resume and again after a successful AUTH, where id and key are
// unchanged. The default null error adds no error field.
void StubRealtimeServer::sendConnected(Connection &connection, const QJsonValue &error)
{
    QJsonObject frame{
        {QStringLiteral("action"), Connected},
        {QStringLiteral("connectionId"), connection.id},
        {QStringLiteral("connectionKey"), connection.key},
        {QStringLiteral("connectionDetails"),
         QJsonObject{{QStringLiteral("connectionKey"), connection.key},
                     {QStringLiteral("clientId"), QJsonValue::Null},
                     {QStringLiteral("connectionStateTtl"), m_connectionStateTtl},
                     {QStringLiteral("maxIdleInterval"), m_maxIdleInterval},
                     {QStringLiteral("maxMessageSize"), 65536},
                     {QStringLiteral("maxFrameSize"), 524288},
                     {QStringLiteral("maxInboundRate"), 50},
                     {QStringLiteral("serverId"), kServerId}}},
    };
    if (error.isObject())
        frame.insert(QStringLiteral("error"), error);
    send(connection.socket, frame);
}

// Sends the reason, then starts an orderly close, so the frame goes out ahead of the closing
// handshake. It leaves m_connections alone: callers that want the state forgotten remove it before
// calling.
void StubRealtimeServer::refuse(QWebSocket *socket, int action, const QJsonObject &error)
{
    send(socket, {{QStringLiteral("action"), action}, {QStringLiteral("error"), error}});
    socket->close();
}

// Clears the socket but keeps the Connection, which turns it from live to resumable. A socket that
// was refused on connect, or whose Connection was already removed or cleared, matches nothing and
// is just deleted.
void StubRealtimeServer::onTransportGone(QWebSocket *socket)
{
    for (const auto &connection : std::as_const(m_connections)) {
        if (connection->socket == socket)
            connection->socket = nullptr;
    }
    socket->deleteLater();
    Q_EMIT transportClosed();
}

// The pointer belongs to m_connections and must not be used after the entry is removed. Null means
// that the socket was refused or its connection has been ended.
StubRealtimeServer::Connection *StubRealtimeServer::connectionOf(QWebSocket *socket)
{
    for (const auto &connection : std::as_const(m_connections)) {
        if (connection->socket == socket)
            return connection.get();
    }
    return nullptr;
}

std::shared_ptr<StubRealtimeServer::Connection> StubRealtimeServer::byKey(const QString &key) const
{
    for (const auto &connection : m_connections) {
        if (connection->key == key)
            return connection;
    }
    return nullptr;
}

// ---- frames from clients ---------------------------------------------------------------

void StubRealtimeServer::onFrame(QWebSocket *socket, const QString &text)
{
    // Text that is not a JSON object gives an empty frame, which is still recorded and signalled
    // and then falls to the default case.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject frame = document.object();
    m_received.append(frame);
    Q_EMIT frameReceived(frame);
    // Looked up after the signal, because a slot may have ended or dropped the connection by then.
    Connection *connection = connectionOf(socket);
    if (!connection)
        return;

    // The default of -1 matters because 0 is Heartbeat: a frame without an action would otherwise
    // be taken for one.
    switch (frame.value(u"action").toInt(-1)) {
    case Heartbeat:
        // A heartbeat with an id is a ping and gets the same id back. One without an id needs no
        // answer.
        if (frame.contains(u"id"))
            send(socket, {{QStringLiteral("action"), Heartbeat}, {QStringLiteral("id"), frame.value(u"id")}});
        break;
    case Attach:
        handleAttach(*connection, frame);
        break;
    case Detach: {
        const QString channel = frame.value(u"channel").toString();
        // The queue goes together with the attachment, and DETACHED is sent even if the channel
        // was not attached.
        connection->attached.remove(channel);
        connection->missed.remove(channel);
        send(socket, {{QStringLiteral("action"), Detached}, {QStringLiteral("channel"), channel}});
        break;
    }
    case Message:
        handleMessage(*connection, frame);
        break;
    case Auth:
        handleAuth(*connection, frame);
        break;
    case Close:
        send(socket, {{QStringLiteral("action"), Closed}});
        // Removing the Connection before the close makes its key useless for a resume. It may be
        // destroyed here, so only the socket is used afterwards.
        m_connections.removeIf([socket](const auto &c) { return c->socket == socket; });
        socket->close();
        break;
    case Disconnect:
        socket->close(); // state is kept for a resume
        break;
    default:
        break; // unknown actions are ignored
    }
}

// Answers an ATTACH with ERROR, with nothing, or with ATTACHED followed by the missed messages. A
// refused channel gets its ERROR even while attach answers are switched off.
void StubRealtimeServer::handleAttach(Connection &connection, const QJsonObject &frame)
{
    const QString channel = frame.value(u"channel").toString();
    if (m_refusedChannels.contains(channel)) {
        send(connection.socket,
             {{QStringLiteral("action"), Error},
              {QStringLiteral("channel"), channel},
              {QStringLiteral("error"), m_refusedChannels.value(channel)}});
        return;
    }
    if (!m_attachAnswered)
        return;

    // The attachment continues without loss when this connection was resumed, was attached
    // here before, and the client names the last serial it received.
    const QJsonValue serial = frame.value(u"channelSerial");
    // deliver() does not advance the attached serial while the transport is gone, so it still
    // names the last message sent. Example: the client holds serial 3 while 4 and 5 are queued; it
    // attaches with 3, gets RESUMED, then 4 and 5. If it names 2 instead, the flag is left out and
    // the queue is dropped.
    const bool continuous = connection.resumed && connection.attached.contains(channel) && serial.isString()
        && serial.toString() == connection.attached.value(channel);
    // A channel without messages so far has counter 0, and value() reads it without creating an
    // entry.
    const QString current = QStringLiteral("%1:%2").arg(kServerId).arg(m_channelSerials.value(channel));
    send(connection.socket,
         {{QStringLiteral("action"), Attached},
          {QStringLiteral("channel"), channel},
          {QStringLiteral("channelSerial"), current},
          {QStringLiteral("flags"), kGrantedModes | (continuous ? kResumedFlag : 0)}});
    // take() empties the queue in both cases, so messages from before a broken attachment cannot
    // appear later.
    const QList<QJsonObject> missed = connection.missed.take(channel);
    connection.attached.insert(channel, current);
    if (continuous) {
        // Replayed after ATTACHED and in the order published, moving the attached serial forward
        // with each message until it reaches the current one.
        for (const QJsonObject &message : missed) {
            connection.attached.insert(channel, message.value(u"channelSerial").toString());
            send(connection.socket, message);
        }
    }
}

// Swaps the token on a live connection without a new transport; success is answered by another
// CONNECTED.
void StubRealtimeServer::handleAuth(Connection &connection, const QJsonObject &frame)
{
    const QJsonObject auth = frame.value(u"auth").toObject();
    QString token = auth.value(u"accessToken").toString();
    if (token.isEmpty())
        token = auth.value(u"access_token").toString();
    if (!m_tokens.contains(token)) {
        // Copied first because removeIf() destroys the Connection that the reference points to. A
        // failed AUTH is final: the state is gone, so the client cannot resume.
        QWebSocket *socket = connection.socket;
        m_connections.removeIf([socket](const auto &c) { return c->socket == socket; });
        refuse(socket, Error, error(40142, 401, QStringLiteral("Token expired")));
        return;
    }
    connection.token = token;
    sendConnected(connection);
}

void StubRealtimeServer::handleMessage(Connection &connection, const QJsonObject &frame)
{
    const QString channel = frame.value(u"channel").toString();
    // A frame without a msgSerial gets the next expected one, which is the last serial plus one,
    // or 0 at the start.
    const qint64 msgSerial = frame.value(u"msgSerial").toInteger(connection.msgSerial);
    const QJsonArray messages = frame.value(u"messages").toArray();
    connection.msgSerial = msgSerial + 1;
    QJsonArray serials;
    QJsonArray stamped;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        QJsonObject message = messages.at(i).toObject();
        // An id chosen by the client is kept. Otherwise it is built from connection, serial and
        // index: the second message of serial 7 on conn-1 becomes conn-1:7:1.
        if (!message.contains(u"id"))
            message.insert(QStringLiteral("id"), QStringLiteral("%1:%2:%3").arg(connection.id).arg(msgSerial).arg(i));
        message.insert(QStringLiteral("connectionId"), connection.id);
        stamped.append(message);
        serials.append(message.value(u"id"));
    }
    // The ACK goes out before deliver(), so a sender that is attached with echo on sees it ahead
    // of its own message.
    send(connection.socket,
         {{QStringLiteral("action"), Ack},
          {QStringLiteral("msgSerial"), msgSerial},
          {QStringLiteral("count"), messages.size()},
          {QStringLiteral("res"), QJsonArray{QJsonObject{{QStringLiteral("serials"), serials}}}}});
    const QJsonObject out{{QStringLiteral("action"), Message},
                          {QStringLiteral("channel"), channel},
                          {QStringLiteral("id"), QStringLiteral("%1:%2").arg(connection.id).arg(msgSerial)},
                          {QStringLiteral("connectionId"), connection.id},
                          {QStringLiteral("timestamp"), now()},
                          {QStringLiteral("messages"), stamped}};
    // With echo off the sender is left out by its connection id. The channel need not be attached
    // by the sender.
    deliver(channel, out, connection.echo ? QString() : connection.id);
}

// ---- scripting -------------------------------------------------------------------------

QString StubRealtimeServer::nextChannelSerial(const QString &channel)
{
    return QStringLiteral("%1:%2").arg(kServerId).arg(++m_channelSerials[channel]);
}

// The serial is drawn once, so each recipient sees the same number for a message, whether it is
// sent now or replayed later.
void StubRealtimeServer::deliver(const QString &channel, const QJsonObject &frame, const QString &excludeConnection)
{
    QJsonObject message = frame;
    const QString serial = nextChannelSerial(channel);
    message.insert(QStringLiteral("channelSerial"), serial);
    for (const auto &connection : std::as_const(m_connections)) {
        if (!connection->attached.contains(channel) || connection->id == excludeConnection)
            continue;
        if (connection->socket) {
            // Only a message that is sent moves the attached serial; a queued one must not, or the
            // comparison in handleAttach() would fail after a resume.
            connection->attached.insert(channel, serial);
            send(connection->socket, message);
        } else {
            connection->missed[channel].append(message);
        }
    }
}

void StubRealtimeServer::publish(const QString &channel, const QString &name, const QJsonValue &data,
                                 const QString &encoding)
{
    QJsonObject message{{QStringLiteral("name"), name}, {QStringLiteral("data"), data}};
    if (!encoding.isEmpty())
        message.insert(QStringLiteral("encoding"), encoding);
    publishMessages(channel, {message});
}

void StubRealtimeServer::publishTenantChanged(const QString &channel, const QStringList &projections)
{
    publish(channel, QStringLiteral("tenant_changed"),
            QJsonObject{{QStringLiteral("projections"), QJsonArray::fromStringList(projections)}});
}

// The record travels as a string of JSON with encoding json, so the client has to parse the data a
// second time, unlike the plain object of publishTenantChanged().
void StubRealtimeServer::publishCallsChanged(const QString &channel, const QJsonObject &record)
{
    publish(channel, QStringLiteral("calls_changed"),
            QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)), QStringLiteral("json"));
}

void StubRealtimeServer::publishMessages(const QString &channel, const QJsonArray &messages)
{
    deliver(channel,
            {{QStringLiteral("action"), Message},
             {QStringLiteral("channel"), channel},
             {QStringLiteral("id"), QStringLiteral("%1:%2").arg(kPublisherConnectionId, randomText())},
             {QStringLiteral("connectionId"), kPublisherConnectionId},
             {QStringLiteral("timestamp"), now()},
             {QStringLiteral("messages"), messages}},
            {});
}

void StubRealtimeServer::expireToken(const QString &token)
{
    // The token is removed before the refusals, so a client that comes back at once with the same
    // token is turned away in accept().
    m_tokens.remove(token);
    for (const auto &connection : std::as_const(m_connections)) {
        if (connection->socket && connection->token == token)
            refuse(connection->socket, Disconnected, error(40142, 401, QStringLiteral("Token expired")));
    }
}

void StubRealtimeServer::setMaxIdleInterval(int ms)
{
    m_maxIdleInterval = ms;
    // Restarts a running timer so that the new interval counts at once; a stopped one stays
    // stopped.
    setHeartbeatsEnabled(m_heartbeat.isActive());
}

void StubRealtimeServer::setHeartbeatsEnabled(bool enabled)
{
    // Half the interval leaves room for a late beat: 15000 gives one every 7500 ms. The floor of
    // 50 ms keeps short test intervals from flooding the clients, so 60 gives 50 and not 30.
    if (enabled)
        m_heartbeat.start(std::max(50, m_maxIdleInterval / 2));
    else
        m_heartbeat.stop();
}

void StubRealtimeServer::heartbeat()
{
    for (const auto &connection : std::as_const(m_connections))
        send(connection->socket, {{QStringLiteral("action"), Heartbeat}});
}

void StubRealtimeServer::forgetConnections()
{
    m_connections.removeIf([](const auto &connection) { return !connection->socket; });
}

void StubRealtimeServer::requestReauthentication()
{
    for (const auto &connection : std::as_const(m_connections))
        send(connection->socket, {{QStringLiteral("action"), Auth}});
}

void StubRealtimeServer::dropTransports()
{
    for (const auto &connection : std::as_const(m_connections)) {
        // Gone at once: what is published from now on waits for a resume.
        if (QWebSocket *socket = connection->socket) {
            // Cleared before abort(), so the connection already counts as resumable when the
            // socket reports its end, and deliver() queues from this point on.
            connection->socket = nullptr;
            socket->abort();
        }
    }
}

void StubRealtimeServer::disconnectAll(const QJsonObject &error)
{
    for (const auto &connection : std::as_const(m_connections)) {
        if (connection->socket)
            refuse(connection->socket, Disconnected, error);
    }
}

void StubRealtimeServer::sendFatalError(const QJsonObject &error)
{
    // The copy keeps the connections alive while the list is emptied. Clearing first means that a
    // resume with one of their keys finds nothing.
    const auto connections = m_connections;
    m_connections.clear();
    for (const auto &connection : connections) {
        if (connection->socket)
            refuse(connection->socket, Error, error);
    }
}

void StubRealtimeServer::sendChannelError(const QString &channel, const QJsonObject &error)
{
    endAttachments(channel, Error, error);
}

void StubRealtimeServer::detachChannel(const QString &channel, const QJsonObject &error)
{
    endAttachments(channel, Detached, error);
}

void StubRealtimeServer::endAttachments(const QString &channel, int action, const QJsonObject &error)
{
    for (const auto &connection : std::as_const(m_connections)) {
        // remove() tells whether the channel was attached, so other connections get no frame. A
        // connection without a transport loses the attachment silently, and its next ATTACH counts
        // as fresh and discards what was queued.
        if (!connection->attached.remove(channel))
            continue;
        send(connection->socket,
             {{QStringLiteral("action"), action},
              {QStringLiteral("channel"), channel},
              {QStringLiteral("error"), error}});
    }
}

// Skips the JSON building of send(), so tests can deliver malformed frames. The bytes should be
// valid UTF-8 to arrive unchanged, since they go out as text.
void StubRealtimeServer::sendRaw(const QByteArray &frame)
{
    for (const auto &connection : std::as_const(m_connections)) {
        if (connection->socket)
            connection->socket->sendTextMessage(QString::fromUtf8(frame));
    }
}

// ---- inspection ------------------------------------------------------------------------

QList<QJsonObject> StubRealtimeServer::receivedFrames(int action) const
{
    QList<QJsonObject> frames;
    for (const QJsonObject &frame : m_received) {
        // Uses the same -1 default as onFrame(), so frames without an action are not listed as
        // heartbeats.
        if (frame.value(u"action").toInt(-1) == action)
            frames.append(frame);
    }
    return frames;
}

int StubRealtimeServer::liveTransports() const
{
    return int(std::count_if(m_connections.begin(), m_connections.end(),
                             [](const auto &connection) { return !connection->socket.isNull(); }));
}

// In order of creation; a resumed connection keeps its id and its place.
QStringList StubRealtimeServer::connectionIds() const
{
    QStringList ids;
    for (const auto &connection : m_connections)
        ids.append(connection->id);
    return ids;
}

} // namespace ostrane::test
