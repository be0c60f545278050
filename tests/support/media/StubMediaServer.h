#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWebSocket;
class QWebSocketServer;

namespace ostrane::test {

/// What a SIP participant of the stand-in media server says: a sine tone (volume 0.4 is about
/// −11 dBFS RMS, 0.1 about −23).
struct SipTone {
    int frequency = 440;
    double volume = 0.4;
};

/// A stand-in for the media-room server on loopback, speaking its signalling protocol (binary
/// protobuf frames on /rtc) and WebRTC on its own webrtcbin peers. Its rooms hold the phone
/// system's SIP participants: each publishes a tone of its own, carries the "sip.callStatus"
/// attribute, and hears what the client publishes (its level is recorded, as is every keypad
/// packet). Tests script it: attributes, leaving, moving to another room, dropping the
/// connection, disconnecting the client with a reason.
///
/// Rooms: a room is named when a participant is put in it by name; a client whose token names
/// such a room joins it, every other client joins the one unnamed room. Each room has one client
/// connection at a time, a new one replaces it; clients of different rooms are connected side by
/// side, as the calls of one computer are. The calls without a room argument act on the unnamed
/// room. The client's (un)subscriptions act on each SIP participant's audio on its own;
/// setSipMuted acts on the SIP participant that joined a room last.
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
    using Tone = SipTone;

    explicit StubMediaServer(QObject *parent = nullptr);
    explicit StubMediaServer(Transport transport, QObject *parent = nullptr);
    ~StubMediaServer() override;

    /// Listens on 127.0.0.1 on the port, a free one by default. False when it could not.
    bool listen(quint16 port = 0);
    quint16 port() const;
    /// The room's address on loopback: http:// when plain, wss:// when secure.
    QUrl url() const;
    /// For a secure server: the authority a client must trust.
    QList<QSslCertificate> caCertificates() const;
    /// A join token for an identity, signed with this server's secret.
    QString token(const QString &identity, const QString &room = QStringLiteral("call-room")) const;

    /// How often the SIP participant measures what it hears; applies from the next connection.
    void setLevelInterval(int milliseconds) { m_levelInterval = milliseconds; }

    /// Puts a SIP participant in a room (before or after the client joins): the unnamed room, or
    /// the named one, which exists from then on. A client already in the room hears it at once.
    void addSipParticipant(const QString &identity, const QMap<QString, QString> &attributes = {},
                           const QString &room = {}, Tone tone = {});
    /// Sets an attribute of the unnamed room's first SIP participant.
    void setSipAttribute(const QString &key, const QString &value);
    void setSipAttributeOf(const QString &identity, const QString &key, const QString &value);
    /// Takes the unnamed room's first SIP participant out.
    void removeSipParticipant();
    void removeSipParticipant(const QString &identity);
    /// The SIP participant leaves its room and joins another with its tone and attributes, as a
    /// far side does when the phone system bridges it into another call's room.
    void moveSipParticipant(const QString &identity, const QString &room);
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
    /// Goes away as a killed server does: every client's connection drops and nothing answers
    /// at the address any more.
    void shutDown();
    /// Sends a leave with the reason (its wire number) and action DISCONNECT, then closes.
    void disconnectClient(int reason);

    int joins() const { return m_joins; }
    QString lastIdentity() const { return m_lastIdentity; }
    /// The last level the unnamed room's SIP side measured of the client's audio, dBFS (−200
    /// before any).
    double heardLevel() const;
    /// The last level a SIP participant measured of the client's audio while in its present room,
    /// dBFS (−200 before any, and when no participant has that identity).
    double heardLevelOf(const QString &identity) const;
    /// The audio level the client's last packet carried in its header (0 loudest, 127 silence),
    /// or −1 before any.
    int heardLevelIndication() const;
    QList<Dtmf> dtmf() const { return m_dtmf; }
    /// Subscription requests as "sid:1" / "sid:0", in order.
    QStringList subscriptions() const { return m_subscriptions; }
    bool clientMuted() const { return m_clientMuted; }
    /// Whether the client of a room (the unnamed one by default) said it leaves.
    bool clientLeft(const QString &room = {}) const;
    QString clientTrackSid() const { return m_clientTrack; }
    /// The cid of the client's last add-track request and its last publisher offer.
    QString clientTrackCid() const { return m_clientCid; }
    QString clientOffer() const { return m_clientOffer; }
    /// The client's last answer on its subscriber connection.
    QString clientAnswer() const { return m_clientAnswer; }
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
    struct Room;
    void onNewConnection();
    void onFrame(Room &room, Connection *connection, const QByteArray &frame);
    void sendParticipantUpdate(const Room &room, const Participant &participant);
    static void sendAudioOf(Connection &connection, const Participant &participant);
    void offerSubscriber(Room &room);
    void closeConnection(Room &room);
    QString filtered(const QString &type, const QString &sdp) const;
    Room &roomNamed(const QString &name);
    Room *roomOf(const QString &identity, Participant **participant = nullptr) const;
    Connection *defaultConnection() const;

    Transport m_transport = Transport::Plain;
    QWebSocketServer *m_server = nullptr;
    std::map<QString, std::unique_ptr<Room>> m_rooms; // "" is the unnamed room
    QByteArray m_secret = "stand-in secret";
    int m_joins = 0;
    int m_nextId = 1;
    QString m_lastIdentity;
    QList<Dtmf> m_dtmf;
    QStringList m_subscriptions;
    bool m_clientMuted = false;
    QString m_clientTrack;
    QString m_clientCid;
    QString m_clientOffer;
    QString m_clientAnswer;
    QString m_sipTrack;
    std::function<QString(const QString &, const QString &)> m_descriptionFilter;
    int m_levelInterval = 50;
    int m_pingInterval = 5;
    int m_pingTimeout = 15;
    QList<qint64> m_roundTrips;
};

} // namespace ostrane::test
