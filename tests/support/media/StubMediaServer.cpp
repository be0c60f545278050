/*
 * Plays the server's side of a media room over a WebSocket: it admits a client by its signed
 * token, sends it the join message and then exchanges offers, answers and candidates with it as
 * protobuf frames. Each client has two WebRTC peers, one that receives its microphone and measures
 * the level, and one that sends it a tone for each SIP participant. Participants belong to the
 * room, not to the connection, so they stay when a client goes and the next one finds them in its
 * join message. Calls that name no room act on the room with the empty name. Peer and socket
 * handlers hold plain references to their room and connection, so a session has to end through
 * closeConnection().
 */
#include "support/media/StubMediaServer.h"

#include "calling/mediaroom/peer/SdpMedia.h"
#include "calling/mediaroom/peer/WebRtcPeer.h"
#include "support/TestCertificates.h"
#include "support/media/MediaAccessToken.h"

#include <mediaroom/proto/room_signal.pb.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <optional>

namespace ostrane::test {

namespace wire = ostrane::media::wire;

namespace {

/// Whose stream a media section of an offer carries: the publisher's sid and its track's.
struct SectionOwner {
    QString participant;
    QString track;
};

/// The SDP with each named section's stream tied to its publisher and track as a server writes
/// it (a=msid:<participant>|<track> <track>, and the same in a=ssrc … msid:), and the stream ids
/// of the other sections left out.
QString withTrackIds(const QString &sdp, const QHash<QString, SectionOwner> &ownerOfMid)
{
    // Splitting at the line break before each m= line leaves the session part at index 0, which
    // the loop skips. The pieces lose their "m=" here and get it back in the final join.
    QStringList sections = sdp.split(u"\r\nm="_qs);
    for (qsizetype i = 1; i < sections.size(); ++i) {
        QStringList lines = sections[i].split(u"\r\n"_qs);
        QString mid;
        for (const QString &line : std::as_const(lines)) {
            if (line.startsWith(u"a=mid:"_qs))
                mid = line.mid(6);
        }
        // A mid without an owner gives an empty track, which is the sign below to drop the
        // section's stream ids.
        const SectionOwner owner = ownerOfMid.value(mid);
        const QString &track = owner.track;
        // Publisher PA_sip1 with track TR_AMsip2 gives "PA_sip1|TR_AMsip2 TR_AMsip2".
        const QString msid = owner.participant + u'|' + track + u' ' + track;
        QStringList out;
        for (const QString &line : std::as_const(lines)) {
            // An ssrc line keeps everything up to and including " msid:", which is six characters
            // long, hence the + 6 below. Other ssrc lines, such as cname, pass unchanged.
            const qsizetype ssrcMsid = line.startsWith(u"a=ssrc:"_qs) ? line.indexOf(u" msid:"_qs) : -1;
            if (line.startsWith(u"a=msid:"_qs))
                out.append(track.isEmpty() ? QString() : u"a=msid:"_qs + msid);
            else if (ssrcMsid >= 0)
                out.append(track.isEmpty() ? QString() : line.left(ssrcMsid + 6) + msid);
            else
                out.append(line);
        }
        // Dropped lines were added as empty strings and go here. This also takes the empty piece
        // after the SDP's last line break, so that one is put back afterwards.
        out.removeAll(QString());
        if (lines.last().isEmpty())
            out.append(QString()); // the final line break
        sections[i] = out.join(u"\r\n"_qs);
    }
    return sections.join(u"\r\nm="_qs);
}

} // namespace

// Someone in a room other than the client. SIP participants have a track and a tone; the standard
// one has neither and is announced without tracks.
struct StubMediaServer::Participant {
    QString sid;
    QString identity;
    wire::ParticipantInfo::Kind kind = wire::ParticipantInfo::STANDARD;
    QMap<QString, QString> attributes;
    QString trackSid;
    Tone tone;
    double heard = -200; // what it last measured of the client, in its present room
    // Goes up with each change announced after joining, so that updates about the same participant
    // can be told apart by age.
    quint32 version = 1;
    bool gone = false;

    /// A far side's microphone: a packet every 20 ms, as a media server forwards them (the
    /// source's default block at 16 kHz is 64 ms, sent as bursts of three packets).
    QString toneSource() const
    {
        // 320 samples at 16000 per second make one block of 20 ms.
        return u"audiotestsrc is-live=true wave=sine freq=%1 volume=%2 samplesperbuffer=320 ! audio/x-raw,rate=16000"_qs
            .arg(tone.frequency)
            .arg(tone.volume);
    }

    wire::ParticipantInfo info() const
    {
        wire::ParticipantInfo info;
        info.set_sid(sid.toStdString());
        info.set_identity(identity.toStdString());
        // A participant that leaves is announced once more as disconnected, which is why its
        // record must outlive that last update.
        info.set_state(gone ? wire::ParticipantInfo::DISCONNECTED : wire::ParticipantInfo::ACTIVE);
        info.set_kind(kind);
        info.set_version(version);
        for (auto it = attributes.begin(); it != attributes.end(); ++it)
            (*info.mutable_attributes())[it.key().toStdString()] = it.value().toStdString();
        if (!trackSid.isEmpty()) {
            auto *track = info.add_tracks();
            track->set_sid(trackSid.toStdString());
            track->set_type(wire::AUDIO);
            track->set_source(wire::MICROPHONE);
            track->set_mime_type("audio/opus");
        }
        return info;
    }
};

// One client's session: its socket, the two peers and the state of the offers made to it. At most
// one offer is open at a time; wishes that come meanwhile are kept and go into the next one.
struct StubMediaServer::Connection {
    QWebSocket *socket = nullptr;
    QString sid;
    QString identity;
    std::unique_ptr<WebRtcPeer> receiving; // the client's publisher connection
    std::unique_ptr<WebRtcPeer> sending; // the client's subscriber connection
    quint32 offerId = 0;
    bool offerOutstanding = false; // an offer waits for its answer
    bool offerAgain = false; // another offer is due once it has one

    QString clientTrack;
    QHash<QString, QString> sources; // the sending peer's track id → the SIP participant's sid

    /// One SIP participant's audio towards the client.
    struct Audio {
        QString track; // the sending peer's track id of the stream playing now
        QString tone; // its source, to send again after a stop
        bool stopped = false;
        std::optional<bool> wanted; // the client's last (un)subscription, for the next offer
    };
    QHash<QString, Audio> audio; // by the SIP participant's sid

    /// Offers now, or once the outstanding offer is answered. The directions change only then:
    /// webrtcbin reads them when it gets round to making the offer, which may be later.
    void offer()
    {
        // However many calls arrive while an offer is open, they lead to one further offer, made
        // when the answer comes in.
        if (offerOutstanding) {
            offerAgain = true;
            return;
        }
        offerOutstanding = true;
        for (auto it = audio.begin(); it != audio.end(); ++it) {
            Audio &stream = it.value();
            // Taking the wish out applies it once. If the client unsubscribes and subscribes again
            // before the next offer, just the later wish is left, and a stream that never stopped
            // stays on its track.
            const auto active = std::exchange(stream.wanted, std::nullopt);
            if (!active)
                continue;
            // A new subscription gets a media section of its own, with a sender of its own, as
            // a server does for clients that name their streams (protocol 10 and up): it reuses
            // no media section, and the old one stays inactive.
            if (*active && stream.stopped) {
                stream.track = sending->addAudioSource(stream.tone);
                // The earlier track id stays in the map too. Its section is inactive, so the offer
                // names no owner for it.
                sources.insert(stream.track, it.key());
            } else {
                sending->setSendActive(stream.track, *active);
            }
            // For a playing stream, wanted = false switches its track off and sets stopped; a
            // later wanted = true then finds it stopped, adds a new source and clears stopped
            // again.
            stream.stopped = !*active;
        }
        sending->createOffer();
    }

    void send(const wire::SignalResponse &response) const
    {
        const std::string bytes = response.SerializeAsString();
        socket->sendBinaryMessage(QByteArray::fromStdString(bytes));
    }

    // The candidate travels as JSON text inside the protobuf message. The target names the
    // connection from the client's point of view: PUBLISHER for the peer that receives here,
    // SUBSCRIBER for the one that sends.
    void trickle(wire::SignalTarget target, int mline, const QString &mid, const QString &candidate) const
    {
        wire::SignalResponse response;
        const QJsonObject init{{u"candidate"_qs, candidate}, {u"sdpMid"_qs, mid}, {u"sdpMLineIndex"_qs, mline}};
        response.mutable_trickle()->set_candidateinit(QJsonDocument(init).toJson(QJsonDocument::Compact).toStdString());
        response.mutable_trickle()->set_target(target);
        send(response);
    }
};

// The participants and at most one client session. The measured level and the client's leave are
// kept here and not in the session, so a test can still read them after the connection has closed.
struct StubMediaServer::Room {
    std::unique_ptr<Connection> connection;
    std::vector<std::unique_ptr<Participant>> sips; // in the order they joined
    std::unique_ptr<Participant> other;
    double heard = -200;
    bool clientLeft = false;

    // An empty identity matches whoever joined first; null means that nobody fits.
    Participant *sip(const QString &identity) const
    {
        for (const auto &participant : sips) {
            if (identity.isEmpty() || participant->identity == identity)
                return participant.get();
        }
        return nullptr;
    }

    // An empty sid finds nobody, since each SIP participant gets a sid on joining. The offer
    // handler relies on this for tracks it cannot place.
    Participant *sipWithSid(const QString &sid) const
    {
        for (const auto &participant : sips) {
            if (participant->sid == sid)
                return participant.get();
        }
        return nullptr;
    }
};

StubMediaServer::StubMediaServer(QObject *parent)
    : StubMediaServer(Transport::Plain, parent)
{
}

StubMediaServer::StubMediaServer(Transport transport, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_server(new QWebSocketServer(
          u"stand-in media server"_qs,
          transport == Transport::Secure ? QWebSocketServer::SecureMode : QWebSocketServer::NonSecureMode, this))
{
    if (transport == Transport::Secure) {
        const TestCertificates &certificates = TestCertificates::shared();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificates.serverCertificate());
        tls.setPrivateKey(certificates.serverKey());
        // The server asks the client for no certificate. The authority behind its own one is what
        // caCertificates() hands out.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server->setSslConfiguration(tls);
    }
    connect(m_server, &QWebSocketServer::newConnection, this, &StubMediaServer::onNewConnection);
}

StubMediaServer::~StubMediaServer()
{
    // Sockets and peers are let go while the object is still whole, so none of their signals
    // reaches a handler that uses its members afterwards.
    for (auto &[name, room] : m_rooms)
        closeConnection(*room);
}

// Creates the room on first use. Each room has its own heap allocation, so the reference stays
// good when other rooms are added.
StubMediaServer::Room &StubMediaServer::roomNamed(const QString &name)
{
    auto &room = m_rooms[name];
    if (!room)
        room = std::make_unique<Room>();
    return *room;
}

// Searches the rooms in the map's order and returns the first that has the SIP participant. The
// out parameter may be null and is written on a hit and not otherwise.
StubMediaServer::Room *StubMediaServer::roomOf(const QString &identity, Participant **participant) const
{
    for (const auto &[name, room] : m_rooms) {
        if (Participant *found = room->sip(identity)) {
            if (participant)
                *participant = found;
            return room.get();
        }
    }
    return nullptr;
}

StubMediaServer::Connection *StubMediaServer::defaultConnection() const
{
    // Uses find() because the subscript operator would create an entry, and asking must not add a
    // room.
    const auto found = m_rooms.find(QString());
    return found == m_rooms.end() ? nullptr : found->second->connection.get();
}

bool StubMediaServer::listen(quint16 port)
{
    // Listens on the loopback address. With port 0 the system picks a free one, which port() and
    // url() then report.
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 StubMediaServer::port() const
{
    return m_server->serverPort();
}

QUrl StubMediaServer::url() const
{
    const QString scheme = m_transport == Transport::Secure ? u"wss"_qs : u"http"_qs;
    return QUrl(scheme + u"://127.0.0.1:%1"_qs.arg(port()));
}

QList<QSslCertificate> StubMediaServer::caCertificates() const
{
    if (m_transport == Transport::Plain)
        return {};
    return {TestCertificates::shared().caCertificate()};
}

QString StubMediaServer::token(const QString &identity, const QString &room) const
{
    // The token holds what onNewConnection() asks for: an identity, the right to join and an
    // expiry, here an hour ahead. It is signed with the secret that the check uses.
    const QJsonObject claims{
        {u"iss"_qs, u"stand-in key"_qs},
        {u"sub"_qs, identity},
        {u"exp"_qs, QDateTime::currentSecsSinceEpoch() + 3600},
        {u"video"_qs, QJsonObject{{u"room"_qs, room}, {u"roomJoin"_qs, true}}},
    };
    return MediaAccessToken::sign(claims, m_secret);
}

QString StubMediaServer::clientSid() const
{
    const Connection *connection = defaultConnection();
    return connection ? connection->sid : QString();
}

int StubMediaServer::heardLevelIndication() const
{
    const Connection *connection = defaultConnection();
    // -1 stands for no client, unlike the measured levels, which start at -200.
    return connection ? connection->receiving->remoteLevelIndication() : -1;
}

double StubMediaServer::heardLevel() const
{
    const auto found = m_rooms.find(QString());
    return found == m_rooms.end() ? -200 : found->second->heard;
}

double StubMediaServer::heardLevelOf(const QString &identity) const
{
    Participant *participant = nullptr;
    // The level belongs to the participant's present stay in a room: moving it creates a new
    // record, which starts at -200 again.
    return roomOf(identity, &participant) ? participant->heard : -200;
}

bool StubMediaServer::clientLeft(const QString &room) const
{
    const auto found = m_rooms.find(room);
    return found != m_rooms.end() && found->second->clientLeft;
}

void StubMediaServer::addSipParticipant(const QString &identity, const QMap<QString, QString> &attributes,
                                        const QString &room, Tone tone)
{
    Room &into = roomNamed(room);
    auto sip = std::make_unique<Participant>();
    // Participants and tracks draw on one counter: if it stands at 5, this one becomes PA_sip5 and
    // its track TR_AMsip6.
    sip->sid = u"PA_sip%1"_qs.arg(m_nextId++);
    sip->identity = identity;
    sip->kind = wire::ParticipantInfo::SIP;
    sip->attributes = attributes;
    sip->trackSid = u"TR_AMsip%1"_qs.arg(m_nextId++);
    sip->tone = tone;
    if (room.isEmpty())
        m_sipTrack = sip->trackSid;
    // The local pointer is empty after the move, so the code goes on with a reference to the
    // stored participant. It stays valid when the vector grows, because the vector holds pointers.
    const Participant &added = *into.sips.emplace_back(std::move(sip));
    // The client hears of the participant and its track sid first, and then gets the offer that
    // refers to them.
    sendParticipantUpdate(into, added);
    if (into.connection) {
        // A server offers the new participant's track to the client in the room at once.
        sendAudioOf(*into.connection, added);
        into.connection->offer();
    }
}

// Adds the tone to the sending peer and records it under both ids: sources leads from the peer's
// track to the participant, audio from the participant to the stream. It makes no offer, so the
// caller has to call offer() after adding the streams it wants.
void StubMediaServer::sendAudioOf(Connection &connection, const Participant &participant)
{
    const QString track = connection.sending->addAudioSource(participant.toneSource());
    connection.sources.insert(track, participant.sid);
    connection.audio.insert(participant.sid, {track, participant.toneSource()});
}

void StubMediaServer::addStandardParticipant(const QString &identity)
{
    Room &room = roomNamed({});
    // A room holds one such participant, so a second call replaces the first.
    room.other = std::make_unique<Participant>();
    room.other->sid = u"PA_std%1"_qs.arg(m_nextId++);
    room.other->identity = identity;
    sendParticipantUpdate(room, *room.other);
}

// Changes the participant that joined the unnamed room first; without one it does nothing.
void StubMediaServer::setSipAttribute(const QString &key, const QString &value)
{
    const auto found = m_rooms.find(QString());
    if (found == m_rooms.end() || found->second->sips.empty())
        return;
    setSipAttributeOf(found->second->sips.front()->identity, key, value);
}

void StubMediaServer::setSipAttributeOf(const QString &identity, const QString &key, const QString &value)
{
    Participant *sip = nullptr;
    Room *room = roomOf(identity, &sip);
    if (!room)
        return;
    sip->attributes.insert(key, value);
    ++sip->version;
    sendParticipantUpdate(*room, *sip);
}

void StubMediaServer::removeSipParticipant()
{
    const auto found = m_rooms.find(QString());
    if (found == m_rooms.end() || found->second->sips.empty())
        return;
    removeSipParticipant(found->second->sips.front()->identity);
}

void StubMediaServer::removeSipParticipant(const QString &identity)
{
    Participant *sip = nullptr;
    Room *room = roomOf(identity, &sip);
    if (!room)
        return;
    // The update reads this flag and the raised version, so both are set before it is sent, and
    // the participant is erased after that.
    sip->gone = true;
    ++sip->version;
    sendParticipantUpdate(*room, *sip);
    // This destroys the participant. The identity parameter may refer to its own string, as the
    // overload without arguments passes it, so neither may be read from here on.
    std::erase_if(room->sips, [sip](const auto &participant) { return participant.get() == sip; });
}

void StubMediaServer::moveSipParticipant(const QString &identity, const QString &room)
{
    Participant *sip = nullptr;
    if (!roomOf(identity, &sip))
        return;
    // Attributes and tone are copied because the removal destroys the participant they belong to.
    // The client of the old room sees a departure; in the new room the participant appears with a
    // new sid and track sid.
    const QMap<QString, QString> attributes = sip->attributes;
    const Tone tone = sip->tone;
    removeSipParticipant(identity);
    addSipParticipant(identity, attributes, room, tone);
}

void StubMediaServer::sendParticipantUpdate(const Room &room, const Participant &participant)
{
    // Without a client nothing needs sending: the next one gets the present state in its join
    // message.
    if (!room.connection)
        return;
    wire::SignalResponse response;
    *response.mutable_update()->add_participants() = participant.info();
    room.connection->send(response);
}

void StubMediaServer::sendConnectionQuality(int quality)
{
    Connection *connection = defaultConnection();
    if (!connection)
        return;
    wire::SignalResponse response;
    auto *update = response.mutable_connection_quality()->add_updates();
    update->set_participant_sid(connection->sid.toStdString());
    update->set_quality(wire::ConnectionQuality(quality));
    connection->send(response);
}

void StubMediaServer::sendPong(qint64 lastPingTimestamp)
{
    Connection *connection = defaultConnection();
    if (!connection)
        return;
    // Sends a pong that answers no ping, with a ping time of the test's choosing. The server's own
    // time is in milliseconds since the epoch.
    wire::SignalResponse response;
    response.mutable_pong_resp()->set_last_ping_timestamp(lastPingTimestamp);
    response.mutable_pong_resp()->set_timestamp(QDateTime::currentMSecsSinceEpoch());
    connection->send(response);
}

void StubMediaServer::sendSubscriberCandidate(int mline, const QString &candidate)
{
    // The mid is the section's index as text, so index 0 goes out with mid "0".
    if (Connection *connection = defaultConnection())
        connection->trickle(wire::SUBSCRIBER, mline, QString::number(mline), candidate);
}

void StubMediaServer::sendRefreshToken(const QString &token)
{
    Connection *connection = defaultConnection();
    if (!connection)
        return;
    wire::SignalResponse response;
    response.set_refresh_token(token.toStdString());
    connection->send(response);
}

void StubMediaServer::sendRawFrame(const QByteArray &frame)
{
    // The bytes go out without being parsed, so a test can send a frame that is no valid message.
    if (Connection *connection = defaultConnection())
        connection->socket->sendBinaryMessage(frame);
}

QString StubMediaServer::filtered(const QString &type, const QString &sdp) const
{
    return m_descriptionFilter ? m_descriptionFilter(type, sdp) : sdp;
}

void StubMediaServer::dropConnection()
{
    Connection *connection = defaultConnection();
    if (!connection)
        return;
    // Cuts the connection without a closing handshake or a leave message. If abort() already ran
    // the disconnected handler, the session is gone by the next line and closeConnection() returns
    // at once.
    connection->socket->abort();
    closeConnection(roomNamed({}));
}

void StubMediaServer::shutDown()
{
    // Listening ends first, so a client that tries to reconnect while its session is being dropped
    // is not let in again.
    m_server->close();
    for (const auto &[name, room] : m_rooms) {
        if (room->connection) {
            room->connection->socket->abort();
            closeConnection(*room);
        }
    }
}

void StubMediaServer::disconnectClient(int reason)
{
    Connection *connection = defaultConnection();
    if (!connection)
        return;
    wire::SignalResponse response;
    response.mutable_leave()->set_reason(wire::DisconnectReason(reason));
    response.mutable_leave()->set_action(wire::LeaveRequest::DISCONNECT);
    connection->send(response);
    // The leave message is pushed out before the socket closes, so the client can learn the reason
    // before it sees the connection end.
    connection->socket->flush();
    connection->socket->close();
    closeConnection(roomNamed({}));
}

// Ends the room's session and may be called again without effect. The signals are cut first, so
// closing cannot lead back into the handlers, and the socket is deleted later because this may run
// inside one of its own signals. The reset destroys both peers.
void StubMediaServer::closeConnection(Room &room)
{
    if (!room.connection)
        return;
    room.connection->socket->disconnect(this);
    room.connection->socket->deleteLater();
    room.connection.reset();
}

void StubMediaServer::onNewConnection()
{
    QWebSocket *socket = m_server->nextPendingConnection();
    // The token comes in the query or, as native clients send it, in an Authorization header.
    QString token = QUrlQuery(socket->requestUrl()).queryItemValue(u"access_token"_qs, QUrl::FullyDecoded);
    const QByteArray authorization = socket->request().rawHeader("Authorization");
    if (token.isEmpty() && authorization.startsWith("Bearer "))
        token = QString::fromLatin1(authorization.mid(7).trimmed());
    const auto claims = MediaAccessToken::verify(token, m_secret);
    // A token that fails the check leaves the identity empty, so the one condition below covers a
    // bad token, a missing identity, a missing right to join and a wrong path.
    const QString identity = claims ? claims->value(u"sub"_qs).toString() : QString();
    const QJsonObject video = claims ? claims->value(u"video"_qs).toObject() : QJsonObject();
    if (socket->requestUrl().path() != u"/rtc"_qs || identity.isEmpty() || !video.value(u"roomJoin"_qs).toBool()) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, u"unauthorized"_qs);
        socket->deleteLater();
        return;
    }
    // A room named by a participant is joined by name; every other client joins the unnamed one.
    const QString roomName = video.value(u"room"_qs).toString();
    Room &room = roomNamed(m_rooms.contains(roomName) ? roomName : QString());
    closeConnection(room); // the room's client replaces its old session
    room.connection = std::make_unique<Connection>();
    room.clientLeft = false;
    Connection *connection = room.connection.get();
    connection->socket = socket;
    connection->identity = identity;
    connection->sid = u"PA_client%1"_qs.arg(m_nextId++);
    m_lastIdentity = identity;
    // The track getters speak of the latest client, so the previous one's track must not linger
    // until the new one publishes.
    m_clientTrack.clear();
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, &room, connection](const QByteArray &frame) { onFrame(room, connection, frame); });
    // The comparison keeps a late signal from a replaced session from closing the one that took
    // its place.
    connect(socket, &QWebSocket::disconnected, this, [this, &room, connection] {
        if (room.connection.get() == connection)
            closeConnection(room);
    });

    WebRtcPeer::Options options;
    options.loopbackCandidates = true;
    options.readLevelIndication = true; // what the client's packets say of their level
    // GStreamer's level element takes its interval in nanoseconds: 100 ms becomes 100000000. The
    // sink does not wait for the clock, as nobody listens to the sound.
    options.playback =
        u"level post-messages=true interval=%1 ! fakesink sync=false"_qs.arg(qint64(m_levelInterval) * 1'000'000);
    connection->receiving = std::make_unique<WebRtcPeer>(options);
    connection->sending = std::make_unique<WebRtcPeer>(options);
    connect(connection->receiving.get(), &WebRtcPeer::levelMeasured, this, [this, &room](double db) {
        // Every SIP participant of the room hears the client's track.
        room.heard = db;
        for (const auto &sip : room.sips)
            sip->heard = db;
        Q_EMIT heard(db);
    });
    connect(connection->receiving.get(), &WebRtcPeer::dataReceived, this,
            [this](const QString &, const QByteArray &data) {
                // Data that cannot be parsed or is no DTMF packet is ignored; a digit is stored
                // before the signal, so a waiting test finds it.
                wire::DataPacket packet;
                if (!packet.ParseFromArray(data.constData(), int(data.size())) || !packet.has_sip_dtmf())
                    return;
                m_dtmf.append(
                    {packet.sip_dtmf().code(), QString::fromStdString(packet.sip_dtmf().digit()), packet.sequence()});
                Q_EMIT dtmfReceived();
            });
    connect(connection->receiving.get(), &WebRtcPeer::localCandidate, this,
            [connection](int mline, const QString &mid, const QString &candidate) {
                connection->trickle(wire::PUBLISHER, mline, mid, candidate);
            });
    connect(connection->sending.get(), &WebRtcPeer::localCandidate, this,
            [connection](int mline, const QString &mid, const QString &candidate) {
                connection->trickle(wire::SUBSCRIBER, mline, mid, candidate);
            });
    // Runs once the receiving peer has its answer to the client's offer, and sends it on.
    connect(connection->receiving.get(), &WebRtcPeer::localDescription, this,
            [this, connection](const QString &, const QString &sdp) {
                wire::SignalResponse response;
                response.mutable_answer()->set_type("answer");
                response.mutable_answer()->set_sdp(filtered(u"answer"_qs, sdp).toStdString());
                connection->send(response);
            });
    connect(connection->sending.get(), &WebRtcPeer::localDescription, this,
            [this, &room, connection](const QString &, const QString &sdp) {
                wire::SignalResponse response;
                auto *offer = response.mutable_offer();
                offer->set_type("offer");
                // The number is raised when the description is ready, so the first offer carries
                // id 1.
                offer->set_id(++connection->offerId);
                // webrtcbin names its own stream and track ids; a server names the publisher's.
                QHash<QString, SectionOwner> owners;
                // Leads from the section's track id to the participant's sid and from there to the
                // participant. Sections that are inactive, carry no audio or belong to nobody
                // present get no owner, and withTrackIds() then leaves out their stream ids.
                for (const SdpMedia &media : SdpMedia::parse(sdp)) {
                    const Participant *sip = room.sipWithSid(connection->sources.value(media.trackId));
                    if (media.kind == u"audio"_qs && media.direction != u"inactive"_qs && sip) {
                        owners.insert(media.mid, {sip->sid, sip->trackSid});
                        (*offer->mutable_mid_to_track_id())[media.mid.toStdString()] = sip->trackSid.toStdString();
                    }
                }
                // The filter sees the SDP after the ids were rewritten, so what it returns is
                // exactly what the client gets.
                offer->set_sdp(filtered(u"offer"_qs, withTrackIds(sdp, owners)).toStdString());
                connection->send(response);
            });

    wire::SignalResponse response;
    auto *join = response.mutable_join();
    join->mutable_room()->set_sid("RM_stand_in");
    // This is the name from the token, even when no such room existed and the client was put into
    // the unnamed one.
    join->mutable_room()->set_name(roomName.toStdString());
    join->mutable_participant()->set_sid(connection->sid.toStdString());
    join->mutable_participant()->set_identity(identity.toStdString());
    join->mutable_participant()->set_state(wire::ParticipantInfo::JOINED);
    for (const auto &sip : room.sips)
        *join->add_other_participants() = sip->info();
    if (room.other)
        *join->add_other_participants() = room.other->info();
    join->set_subscriber_primary(true);
    join->set_ping_interval(m_pingInterval);
    join->set_ping_timeout(m_pingTimeout);
    // As a server on one machine answers: no relay of its own, resuming left to the client.
    join->mutable_client_configuration()->set_resume_connection(wire::UNSET);
    join->mutable_client_configuration()->set_force_relay(wire::DISABLED);
    join->mutable_server_info()->set_edition(0);
    join->mutable_server_info()->set_version("1.13.5");
    join->mutable_server_info()->set_protocol(16);
    join->mutable_server_info()->set_region("loopback");
    connection->send(response);
    // The join message is out before the first offer is made, and the signal comes last, when the
    // count and the session are in place for a waiting test.
    ++m_joins;
    offerSubscriber(room);
    Q_EMIT clientJoined();
}

void StubMediaServer::setSipMuted(bool muted)
{
    // Mutes the sending peer as a whole, for each SIP participant's stream, and makes no new
    // offer.
    if (Connection *connection = defaultConnection())
        connection->sending->setSendMuted(muted);
}

// Collects the tones and data channels first and offers once at the end, so one exchange covers
// them. In a room without SIP participants the offer still carries the data channels.
void StubMediaServer::offerSubscriber(Room &room)
{
    Connection *connection = room.connection.get();
    for (const auto &sip : room.sips)
        sendAudioOf(*connection, *sip);
    connection->sending->createDataChannel(u"_reliable"_qs, true);
    connection->sending->createDataChannel(u"_lossy"_qs, false, 0);
    connection->offer();
}

void StubMediaServer::onFrame(Room &room, Connection *connection, const QByteArray &frame)
{
    wire::SignalRequest request;
    if (!request.ParseFromArray(frame.constData(), int(frame.size())))
        return;
    using R = wire::SignalRequest;
    switch (request.message_case()) {
    case R::kOffer:
        m_clientOffer = QString::fromStdString(request.offer().sdp());
        // The answer is not sent from here but from the localDescription handler, once the peer
        // has produced it.
        connection->receiving->setRemoteDescription(u"offer"_qs, m_clientOffer);
        break;
    case R::kAnswer:
        m_clientAnswer = QString::fromStdString(request.answer().sdp());
        connection->sending->setRemoteDescription(u"answer"_qs, m_clientAnswer);
        connection->offerOutstanding = false;
        // The flag is cleared before offer() runs, and the offer no longer counts as outstanding,
        // so the delayed one really goes out and sets the state afresh.
        if (std::exchange(connection->offerAgain, false))
            connection->offer();
        break;
    case R::kTrickle: {
        const QJsonObject init =
            QJsonDocument::fromJson(QByteArray::fromStdString(request.trickle().candidateinit())).object();
        // The mirror image of trickle(): candidates for the client's publisher belong to the peer
        // that receives here.
        WebRtcPeer *peer =
            request.trickle().target() == wire::PUBLISHER ? connection->receiving.get() : connection->sending.get();
        peer->addRemoteCandidate(init.value(u"sdpMLineIndex"_qs).toInt(), init.value(u"candidate"_qs).toString());
        break;
    }
    case R::kAddTrack: {
        m_clientTrack = u"TR_AMclient%1"_qs.arg(m_nextId++);
        connection->clientTrack = m_clientTrack;
        m_clientCid = QString::fromStdString(request.add_track().cid());
        wire::SignalResponse response;
        auto *published = response.mutable_track_published();
        // The client's own id for the track goes back with the new sid, so that it can match the
        // reply to its request.
        published->set_cid(request.add_track().cid());
        published->mutable_track()->set_sid(m_clientTrack.toStdString());
        published->mutable_track()->set_type(wire::AUDIO);
        published->mutable_track()->set_source(wire::MICROPHONE);
        published->mutable_track()->set_name(request.add_track().name());
        connection->send(response);
        break;
    }
    case R::kMute:
        // A mute that names another track leaves the recorded state alone.
        if (QString::fromStdString(request.mute().sid()) == connection->clientTrack)
            m_clientMuted = request.mute().muted();
        break;
    case R::kSubscription: {
        bool changed = false;
        for (const auto &sid : request.subscription().track_sids()) {
            const QString track = QString::fromStdString(sid);
            // Each sid is logged, known or not: unsubscribing TR_AMsip2 adds "TR_AMsip2:0".
            m_subscriptions.append(track + (request.subscription().subscribe() ? u":1"_qs : u":0"_qs));
            for (const auto &sip : room.sips) {
                const auto audio = connection->audio.find(sip->sid);
                if (sip->trackSid == track && audio != connection->audio.end()) {
                    // Just the wish is noted here; the stream itself changes in offer(). Several
                    // tracks in one request thus share a single offer, made after the loop.
                    audio->wanted = request.subscription().subscribe();
                    changed = true;
                }
            }
        }
        if (changed)
            connection->offer();
        break;
    }
    case R::kLeave:
        // The leave is recorded and nothing more; the session ends when the socket disconnects.
        room.clientLeft = true;
        break;
    case R::kPingReq: {
        m_roundTrips.append(request.ping_req().rtt());
        wire::SignalResponse response;
        // The ping's own timestamp goes back unchanged, so the client can work out the round trip
        // from its own clock.
        response.mutable_pong_resp()->set_last_ping_timestamp(request.ping_req().timestamp());
        response.mutable_pong_resp()->set_timestamp(QDateTime::currentMSecsSinceEpoch());
        connection->send(response);
        break;
    }
    default:
        break;
    }
}

} // namespace ostrane::test
