#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

class QWebSocket;
class QWebSocketServer;

namespace ostrane::test {

/// A stand-in of the realtime service on loopback: one web socket per connection on path "/",
/// parameters in the query, JSON text frames of protocol messages. Written from the service's
/// published protocol, and held to it by the official JavaScript client (tst_StubRealtimeServer).
///
/// It issues nothing by itself: a test accepts the tokens it wants to work, publishes messages,
/// expires tokens, drops transports, refuses resumes and sends errors, and reads back every
/// connection request and every frame the clients sent. A connection's state (id, key,
/// attachments, messages missed while its transport was gone) is kept after its transport
/// drops, until the client closes it, a fatal error ends it, or forgetConnections().
class StubRealtimeServer : public QObject
{
    Q_OBJECT

public:
    /// How a connection request with a token that is not accepted is refused.
    enum class TokenRefusal { Error, Disconnected };

    explicit StubRealtimeServer(QObject *parent = nullptr);
    ~StubRealtimeServer() override;

    /// Listens on 127.0.0.1 on the port, a free one by default. False when it could not.
    bool start(quint16 port = 0);
    quint16 port() const;

    // ---- scripting ---------------------------------------------------------------------
    void acceptToken(const QString &token) { m_tokens.insert(token); }
    /// The token stops being valid: every live connection that uses it receives DISCONNECTED
    /// with 40142/401 and its transport closes; its state stays, so it may resume with a new token.
    void expireToken(const QString &token);
    void setTokenRefusal(TokenRefusal refusal) { m_tokenRefusal = refusal; }
    /// Sent in connectionDetails. With heartbeats on (the default), every live transport gets a
    /// HEARTBEAT every half of it.
    void setMaxIdleInterval(int ms);
    void setConnectionStateTtl(int ms) { m_connectionStateTtl = ms; }
    void setHeartbeatsEnabled(bool enabled);
    /// While set, ATTACH is recorded but never answered.
    void setAttachAnswered(bool answered) { m_attachAnswered = answered; }
    /// ATTACH of this channel is answered by ERROR with the channel and this error.
    void refuseChannel(const QString &channel, const QJsonObject &error) { m_refusedChannels.insert(channel, error); }
    /// Forgets every connection whose transport is gone, so their resumes fail (80008).
    void forgetConnections();

    /// Publishes one message to every connection attached to the channel (queued for those
    /// whose transport is gone). `encoding` empty: none.
    void publish(const QString &channel, const QString &name, const QJsonValue &data, const QString &encoding = {});
    /// The account's change hint as the service sends it: "tenant_changed" with the kinds of
    /// data that changed in "projections".
    void publishTenantChanged(const QString &channel, const QStringList &projections);
    /// One change record of the account's calls in progress: "calls_changed" with the record
    /// as JSON text (encoding "json").
    void publishCallsChanged(const QString &channel, const QJsonObject &record);
    /// Publishes raw message objects as they are given.
    void publishMessages(const QString &channel, const QJsonArray &messages);
    /// Asks every live connection to re-authenticate (AUTH).
    void requestReauthentication();
    /// Closes every transport without a message; connection state is kept.
    void dropTransports();
    /// DISCONNECTED with the error, then the transport closes; connection state is kept.
    void disconnectAll(const QJsonObject &error);
    /// ERROR without a channel (fatal), then the transport closes and the connection is forgotten.
    void sendFatalError(const QJsonObject &error);
    /// ERROR with the channel: the channel fails on every connection attached to it.
    void sendChannelError(const QString &channel, const QJsonObject &error);
    /// A DETACHED the client did not ask for, on every connection attached to the channel.
    void detachChannel(const QString &channel, const QJsonObject &error);
    /// A frame exactly as given, to every live transport.
    void sendRaw(const QByteArray &frame);

    // ---- inspection --------------------------------------------------------------------
    /// The query of every connection request, oldest first.
    const QList<QUrlQuery> &connectionRequests() const { return m_requests; }
    /// Every frame the clients sent, oldest first.
    const QList<QJsonObject> &receivedFrames() const { return m_received; }
    QList<QJsonObject> receivedFrames(int action) const;
    int liveTransports() const;
    /// Ids of the connections the server keeps (live or resumable).
    QStringList connectionIds() const;

    static QJsonObject error(int code, int statusCode, const QString &message);

Q_SIGNALS:
    void frameReceived(const QJsonObject &frame);
    void transportClosed();

private:
    struct Connection {
        QString id;
        QString key;
        QString token;
        bool echo = true;
        bool resumed = false;
        QPointer<QWebSocket> socket;
        /// Attached channels and the serial last delivered on each.
        QHash<QString, QString> attached;
        /// Messages that arrived while the transport was gone, per channel.
        QHash<QString, QList<QJsonObject>> missed;
        qint64 msgSerial = 0;
    };

    void onNewConnection();
    void accept(QWebSocket *socket);
    void onFrame(QWebSocket *socket, const QString &text);
    void onTransportGone(QWebSocket *socket);
    void handleAttach(Connection &connection, const QJsonObject &frame);
    void handleAuth(Connection &connection, const QJsonObject &frame);
    void handleMessage(Connection &connection, const QJsonObject &frame);
    /// Ends the channel's attachments on every connection with ERROR or DETACHED.
    void endAttachments(const QString &channel, int action, const QJsonObject &error);
    void deliver(const QString &channel, const QJsonObject &frame, const QString &excludeConnection);
    void sendConnected(Connection &connection, const QJsonValue &error = {});
    void refuse(QWebSocket *socket, int action, const QJsonObject &error);
    void heartbeat();
    Connection *connectionOf(QWebSocket *socket);
    std::shared_ptr<Connection> byKey(const QString &key) const;
    QString nextChannelSerial(const QString &channel);
    static void send(QWebSocket *socket, const QJsonObject &frame);

    QWebSocketServer *m_server;
    QSet<QString> m_tokens;
    TokenRefusal m_tokenRefusal = TokenRefusal::Error;
    int m_maxIdleInterval = 15000;
    int m_connectionStateTtl = 120000;
    bool m_attachAnswered = true;
    QHash<QString, QJsonObject> m_refusedChannels;
    QTimer m_heartbeat;
    QList<std::shared_ptr<Connection>> m_connections;
    QHash<QString, qint64> m_channelSerials;
    QList<QUrlQuery> m_requests;
    QList<QJsonObject> m_received;
    qint64 m_nextId = 0;
};

} // namespace ostrane::test
