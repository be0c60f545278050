#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWebSocket;
class QWebSocketServer;

namespace ostrane::test {

/// A stand-in for the media-room server on loopback, speaking its signalling protocol (binary
/// protobuf frames on /rtc) and WebRTC on its own webrtcbin peers. It plays one room with the
/// phone system's SIP participant in it: that participant publishes a tone, carries the
/// "sip.callStatus" attribute, and hears what the client publishes (its level is recorded, as is
/// every keypad packet). Tests script it: attributes, leaving, dropping the connection,
/// disconnecting the client with a reason. One client connection at a time; a new one replaces it.
class StubMediaServer : public QObject
{
    Q_OBJECT
public:
    struct Dtmf {
        quint32 code = 0;
        QString digit;
        quint32 sequence = 0;
    };

    /// Plain: signalling on ws:// (the url says http://). Secure: on wss:// with the test
    /// certificate authority's loopback certificate (caCertificates()), as a call record names
    /// a room.
    enum class Transport { Plain, Secure };

    explicit StubMediaServer(QObject *parent = nullptr);
    explicit StubMediaServer(Transport transport, QObject *parent = nullptr);
    ~StubMediaServer() override;

    bool listen();
    /// The room's address on loopback: http:// when plain, wss:// when secure.
    QUrl url() const;
    /// For a secure server: the authority a client must trust.
    QList<QSslCertificate> caCertificates() const;
    /// A join token for an identity, signed with this server's secret.
    QString token(const QString &identity, const QString &room = QStringLiteral("call-room")) const;

    /// How often the SIP participant measures what it hears; applies from the next connection.
    void setLevelInterval(int milliseconds) { m_levelInterval = milliseconds; }

    /// Puts the SIP participant in the room (before or after the client joins).
    void addSipParticipant(const QString &identity, const QMap<QString, QString> &attributes = {});
    void setSipAttribute(const QString &key, const QString &value);
    void removeSipParticipant();
    /// Silences or restores what the SIP participant sends, at once.
    void setSipMuted(bool muted);
    /// Another participant of kind standard, for tests of who counts as the SIP side.
    void addStandardParticipant(const QString &identity);
    void sendConnectionQuality(int quality);
    /// The keep-alive figures of the next join, in seconds (the server's own are 5 and 15).
    void setKeepAlive(int intervalSeconds, int timeoutSeconds)
    {
        m_pingInterval = intervalSeconds;
        m_pingTimeout = timeoutSeconds;
    }
    /// A pong naming any ping timestamp, as a confused or hostile server might.
    void sendPong(qint64 lastPingTimestamp);
    /// A candidate for the client's receiving connection with any media-section index.
    void sendSubscriberCandidate(int mline, const QString &candidate);
    void sendRefreshToken(const QString &token);
    /// Rewrites each session description before it goes out, as a faulty server might.
    void setDescriptionFilter(std::function<QString(const QString &type, const QString &sdp)> filter)
    {
        m_descriptionFilter = std::move(filter);
    }
    /// Sends any bytes as one binary signal frame.
    void sendRawFrame(const QByteArray &frame);
    /// Closes the socket without a word, as a network failure would.
    void dropConnection();
    /// Sends a leave with the reason (its wire number) and action DISCONNECT, then closes.
    void disconnectClient(int reason);

    int joins() const { return m_joins; }
    QString lastIdentity() const { return m_lastIdentity; }
    /// The last level the SIP side measured of the client's audio, dBFS (−200 before any).
    double heardLevel() const { return m_heardLevel; }
    /// The audio level the client's last packet carried in its header (0 loudest, 127 silence),
    /// or −1 before any.
    int heardLevelIndication() const;
    QList<Dtmf> dtmf() const { return m_dtmf; }
    /// Subscription requests as "sid:1" / "sid:0", in order.
    QStringList subscriptions() const { return m_subscriptions; }
    bool clientMuted() const { return m_clientMuted; }
    bool clientLeft() const { return m_clientLeft; }
    QString clientTrackSid() const { return m_clientTrack; }
    /// The cid of the client's last add-track request and its last publisher offer.
    QString clientTrackCid() const { return m_clientCid; }
    QString clientOffer() const { return m_clientOffer; }
    QString sipTrackSid() const { return m_sipTrack; }
    QString clientSid() const;
    /// The round trips the client reported in its pings, in order.
    QList<qint64> reportedRoundTrips() const { return m_roundTrips; }

Q_SIGNALS:
    void clientJoined();
    void dtmfReceived();
    /// The SIP side measured the level of what it hears (RMS, dBFS).
    void heard(double rmsDb);

private:
    struct Connection;
    struct Participant;
    void onNewConnection();
    void onFrame(Connection *connection, const QByteArray &frame);
    void sendParticipantUpdate(const Participant &participant);
    void offerSubscriber();
    void closeConnection();
    QString filtered(const QString &type, const QString &sdp) const;

    Transport m_transport = Transport::Plain;
    QWebSocketServer *m_server = nullptr;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Participant> m_sip;
    std::unique_ptr<Participant> m_other;
    QByteArray m_secret = "stand-in secret";
    int m_joins = 0;
    int m_nextId = 1;
    QString m_lastIdentity;
    double m_heardLevel = -200;
    QList<Dtmf> m_dtmf;
    QStringList m_subscriptions;
    bool m_clientMuted = false;
    bool m_clientLeft = false;
    QString m_clientTrack;
    QString m_clientCid;
    QString m_clientOffer;
    QString m_sipTrack;
    std::function<QString(const QString &, const QString &)> m_descriptionFilter;
    int m_levelInterval = 50;
    int m_pingInterval = 5;
    int m_pingTimeout = 15;
    QList<qint64> m_roundTrips;
};

} // namespace ostrane::test
