#include "support/media/StubMediaServer.h"

#include "calling/media/SdpMedia.h"
#include "calling/media/WebRtcPeer.h"
#include "support/TestCertificates.h"
#include "support/media/MediaAccessToken.h"

#include <media/proto/room_signal.pb.h>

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

/// What the SIP participant says.
constexpr auto sipTone = "audiotestsrc is-live=true wave=sine freq=440 volume=0.4";

/// The SDP with each named section's stream tied to its publisher and track as a server writes
/// it (a=msid:<participant>|<track> <track>, and the same in a=ssrc … msid:), and the stream ids
/// of the other sections left out.
QString withTrackIds(const QString &sdp, const QString &participantSid, const QHash<QString, QString> &trackOfMid)
{
    QStringList sections = sdp.split(u"\r\nm="_qs);
    for (qsizetype i = 1; i < sections.size(); ++i) {
        QStringList lines = sections[i].split(u"\r\n"_qs);
        QString mid;
        for (const QString &line : std::as_const(lines)) {
            if (line.startsWith(u"a=mid:"_qs))
                mid = line.mid(6);
        }
        const QString track = trackOfMid.value(mid);
        const QString msid = participantSid + u'|' + track + u' ' + track;
        QStringList out;
        for (const QString &line : std::as_const(lines)) {
            const qsizetype ssrcMsid = line.startsWith(u"a=ssrc:"_qs) ? line.indexOf(u" msid:"_qs) : -1;
            if (line.startsWith(u"a=msid:"_qs))
                out.append(track.isEmpty() ? QString() : u"a=msid:"_qs + msid);
            else if (ssrcMsid >= 0)
                out.append(track.isEmpty() ? QString() : line.left(ssrcMsid + 6) + msid);
            else
                out.append(line);
        }
        out.removeAll(QString());
        if (lines.last().isEmpty())
            out.append(QString()); // the final line break
        sections[i] = out.join(u"\r\n"_qs);
    }
    return sections.join(u"\r\nm="_qs);
}

} // namespace

struct StubMediaServer::Participant {
    QString sid;
    QString identity;
    wire::ParticipantInfo::Kind kind = wire::ParticipantInfo::STANDARD;
    QMap<QString, QString> attributes;
    QString trackSid;
    quint32 version = 1;
    bool gone = false;

    wire::ParticipantInfo info() const
    {
        wire::ParticipantInfo info;
        info.set_sid(sid.toStdString());
        info.set_identity(identity.toStdString());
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

struct StubMediaServer::Connection {
    QWebSocket *socket = nullptr;
    QString sid;
    QString identity;
    std::unique_ptr<WebRtcPeer> receiving; // the client's publisher connection
    std::unique_ptr<WebRtcPeer> sending; // the client's subscriber connection
    quint32 offerId = 0;
    bool offerOutstanding = false; // an offer waits for its answer
    bool offerAgain = false; // another offer is due once it has one

    std::optional<bool> sipAudioActive; // direction of the SIP audio for the next offer
    bool sipAudioStopped = false;

    /// Offers now, or once the outstanding offer is answered. The direction changes only then:
    /// webrtcbin reads it when it gets round to making the offer, which may be later.
    void offer()
    {
        if (offerOutstanding) {
            offerAgain = true;
            return;
        }
        offerOutstanding = true;
        if (const auto active = std::exchange(sipAudioActive, std::nullopt)) {
            // A new subscription gets a media section of its own, with a sender of its own, as
            // a server does for clients that name their streams (protocol 10 and up): it reuses
            // no media section, and the old one stays inactive.
            if (*active && sipAudioStopped)
                sending->addAudioSource(QString::fromLatin1(sipTone));
            else
                sending->setSendActive(*active);
            sipAudioStopped = !*active;
        }
        sending->createOffer();
    }

    void send(const wire::SignalResponse &response) const
    {
        const std::string bytes = response.SerializeAsString();
        socket->sendBinaryMessage(QByteArray::fromStdString(bytes));
    }

    void trickle(wire::SignalTarget target, int mline, const QString &mid, const QString &candidate) const
    {
        wire::SignalResponse response;
        const QJsonObject init{{u"candidate"_qs, candidate}, {u"sdpMid"_qs, mid}, {u"sdpMLineIndex"_qs, mline}};
        response.mutable_trickle()->set_candidateinit(QJsonDocument(init).toJson(QJsonDocument::Compact).toStdString());
        response.mutable_trickle()->set_target(target);
        send(response);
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
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server->setSslConfiguration(tls);
    }
    connect(m_server, &QWebSocketServer::newConnection, this, &StubMediaServer::onNewConnection);
}

StubMediaServer::~StubMediaServer()
{
    closeConnection();
}

bool StubMediaServer::listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QUrl StubMediaServer::url() const
{
    const QString scheme = m_transport == Transport::Secure ? u"wss"_qs : u"http"_qs;
    return QUrl(scheme + u"://127.0.0.1:%1"_qs.arg(m_server->serverPort()));
}

QList<QSslCertificate> StubMediaServer::caCertificates() const
{
    if (m_transport == Transport::Plain)
        return {};
    return {TestCertificates::shared().caCertificate()};
}

QString StubMediaServer::token(const QString &identity, const QString &room) const
{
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
    return m_connection ? m_connection->sid : QString();
}

int StubMediaServer::heardLevelIndication() const
{
    return m_connection ? m_connection->receiving->remoteLevelIndication() : -1;
}

void StubMediaServer::addSipParticipant(const QString &identity, const QMap<QString, QString> &attributes)
{
    m_sip = std::make_unique<Participant>();
    m_sip->sid = u"PA_sip%1"_qs.arg(m_nextId++);
    m_sip->identity = identity;
    m_sip->kind = wire::ParticipantInfo::SIP;
    m_sip->attributes = attributes;
    m_sip->trackSid = u"TR_AMsip%1"_qs.arg(m_nextId++);
    m_sipTrack = m_sip->trackSid;
    sendParticipantUpdate(*m_sip);
}

void StubMediaServer::addStandardParticipant(const QString &identity)
{
    m_other = std::make_unique<Participant>();
    m_other->sid = u"PA_std%1"_qs.arg(m_nextId++);
    m_other->identity = identity;
    sendParticipantUpdate(*m_other);
}

void StubMediaServer::setSipAttribute(const QString &key, const QString &value)
{
    if (!m_sip)
        return;
    m_sip->attributes.insert(key, value);
    ++m_sip->version;
    sendParticipantUpdate(*m_sip);
}

void StubMediaServer::removeSipParticipant()
{
    if (!m_sip)
        return;
    m_sip->gone = true;
    ++m_sip->version;
    sendParticipantUpdate(*m_sip);
    m_sip.reset();
}

void StubMediaServer::sendParticipantUpdate(const Participant &participant)
{
    if (!m_connection)
        return;
    wire::SignalResponse response;
    *response.mutable_update()->add_participants() = participant.info();
    m_connection->send(response);
}

void StubMediaServer::sendConnectionQuality(int quality)
{
    if (!m_connection)
        return;
    wire::SignalResponse response;
    auto *update = response.mutable_connection_quality()->add_updates();
    update->set_participant_sid(m_connection->sid.toStdString());
    update->set_quality(wire::ConnectionQuality(quality));
    m_connection->send(response);
}

void StubMediaServer::sendPong(qint64 lastPingTimestamp)
{
    if (!m_connection)
        return;
    wire::SignalResponse response;
    response.mutable_pong_resp()->set_last_ping_timestamp(lastPingTimestamp);
    response.mutable_pong_resp()->set_timestamp(QDateTime::currentMSecsSinceEpoch());
    m_connection->send(response);
}

void StubMediaServer::sendSubscriberCandidate(int mline, const QString &candidate)
{
    if (m_connection)
        m_connection->trickle(wire::SUBSCRIBER, mline, QString::number(mline), candidate);
}

void StubMediaServer::sendRefreshToken(const QString &token)
{
    if (!m_connection)
        return;
    wire::SignalResponse response;
    response.set_refresh_token(token.toStdString());
    m_connection->send(response);
}

void StubMediaServer::sendRawFrame(const QByteArray &frame)
{
    if (m_connection)
        m_connection->socket->sendBinaryMessage(frame);
}

QString StubMediaServer::filtered(const QString &type, const QString &sdp) const
{
    return m_descriptionFilter ? m_descriptionFilter(type, sdp) : sdp;
}

void StubMediaServer::dropConnection()
{
    if (m_connection)
        m_connection->socket->abort();
    closeConnection();
}

void StubMediaServer::disconnectClient(int reason)
{
    if (!m_connection)
        return;
    wire::SignalResponse response;
    response.mutable_leave()->set_reason(wire::DisconnectReason(reason));
    response.mutable_leave()->set_action(wire::LeaveRequest::DISCONNECT);
    m_connection->send(response);
    m_connection->socket->flush();
    m_connection->socket->close();
    closeConnection();
}

void StubMediaServer::closeConnection()
{
    if (!m_connection)
        return;
    m_connection->socket->disconnect(this);
    m_connection->socket->deleteLater();
    m_connection.reset();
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
    const QString identity = claims ? claims->value(u"sub"_qs).toString() : QString();
    const QJsonObject video = claims ? claims->value(u"video"_qs).toObject() : QJsonObject();
    if (socket->requestUrl().path() != u"/rtc"_qs || identity.isEmpty() || !video.value(u"roomJoin"_qs).toBool()) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, u"unauthorized"_qs);
        socket->deleteLater();
        return;
    }
    closeConnection(); // the same identity replaces its old session
    m_connection = std::make_unique<Connection>();
    Connection *connection = m_connection.get();
    connection->socket = socket;
    connection->identity = identity;
    connection->sid = u"PA_client%1"_qs.arg(m_nextId++);
    m_lastIdentity = identity;
    m_clientTrack.clear();
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, connection](const QByteArray &frame) { onFrame(connection, frame); });
    connect(socket, &QWebSocket::disconnected, this, [this, connection] {
        if (m_connection.get() == connection)
            closeConnection();
    });

    WebRtcPeer::Options options;
    options.loopbackCandidates = true;
    options.playback =
        u"level post-messages=true interval=%1 ! fakesink sync=false"_qs.arg(qint64(m_levelInterval) * 1'000'000);
    connection->receiving = std::make_unique<WebRtcPeer>(options);
    connection->sending = std::make_unique<WebRtcPeer>(options);
    connect(connection->receiving.get(), &WebRtcPeer::levelMeasured, this, [this](double db) {
        m_heardLevel = db;
        Q_EMIT heard(db);
    });
    connect(connection->receiving.get(), &WebRtcPeer::dataReceived, this,
            [this](const QString &, const QByteArray &data) {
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
    connect(connection->receiving.get(), &WebRtcPeer::localDescription, this,
            [this, connection](const QString &, const QString &sdp) {
                wire::SignalResponse response;
                response.mutable_answer()->set_type("answer");
                response.mutable_answer()->set_sdp(filtered(u"answer"_qs, sdp).toStdString());
                connection->send(response);
            });
    connect(connection->sending.get(), &WebRtcPeer::localDescription, this,
            [this, connection](const QString &, const QString &sdp) {
                wire::SignalResponse response;
                auto *offer = response.mutable_offer();
                offer->set_type("offer");
                offer->set_sdp(sdp.toStdString());
                offer->set_id(++connection->offerId);
                // webrtcbin names its own stream and track ids; a server names the publisher's.
                QHash<QString, QString> tracks;
                for (const SdpMedia &media : SdpMedia::parse(sdp)) {
                    if (media.kind == u"audio"_qs && media.direction != u"inactive"_qs && m_sip)
                        tracks.insert(media.mid, m_sip->trackSid);
                }
                for (auto it = tracks.cbegin(); it != tracks.cend(); ++it)
                    (*offer->mutable_mid_to_track_id())[it.key().toStdString()] = it.value().toStdString();
                offer->set_sdp(
                    filtered(u"offer"_qs, withTrackIds(sdp, m_sip ? m_sip->sid : QString(), tracks)).toStdString());
                connection->send(response);
            });

    wire::SignalResponse response;
    auto *join = response.mutable_join();
    join->mutable_room()->set_sid("RM_stand_in");
    join->mutable_room()->set_name(video.value(u"room"_qs).toString().toStdString());
    join->mutable_participant()->set_sid(connection->sid.toStdString());
    join->mutable_participant()->set_identity(identity.toStdString());
    join->mutable_participant()->set_state(wire::ParticipantInfo::JOINED);
    for (const Participant *other : {m_sip.get(), m_other.get()}) {
        if (other)
            *join->add_other_participants() = other->info();
    }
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
    ++m_joins;
    offerSubscriber();
    Q_EMIT clientJoined();
}

void StubMediaServer::setSipMuted(bool muted)
{
    if (m_connection)
        m_connection->sending->setSendMuted(muted);
}

void StubMediaServer::offerSubscriber()
{
    Connection *connection = m_connection.get();
    if (m_sip)
        connection->sending->addAudioSource(QString::fromLatin1(sipTone));
    connection->sending->createDataChannel(u"_reliable"_qs, true);
    connection->sending->createDataChannel(u"_lossy"_qs, false, 0);
    connection->offer();
}

void StubMediaServer::onFrame(Connection *connection, const QByteArray &frame)
{
    wire::SignalRequest request;
    if (!request.ParseFromArray(frame.constData(), int(frame.size())))
        return;
    using R = wire::SignalRequest;
    switch (request.message_case()) {
    case R::kOffer:
        m_clientOffer = QString::fromStdString(request.offer().sdp());
        connection->receiving->setRemoteDescription(u"offer"_qs, m_clientOffer);
        break;
    case R::kAnswer:
        connection->sending->setRemoteDescription(u"answer"_qs, QString::fromStdString(request.answer().sdp()));
        connection->offerOutstanding = false;
        if (std::exchange(connection->offerAgain, false))
            connection->offer();
        break;
    case R::kTrickle: {
        const QJsonObject init =
            QJsonDocument::fromJson(QByteArray::fromStdString(request.trickle().candidateinit())).object();
        WebRtcPeer *peer =
            request.trickle().target() == wire::PUBLISHER ? connection->receiving.get() : connection->sending.get();
        peer->addRemoteCandidate(init.value(u"sdpMLineIndex"_qs).toInt(), init.value(u"candidate"_qs).toString());
        break;
    }
    case R::kAddTrack: {
        m_clientTrack = u"TR_AMclient%1"_qs.arg(m_nextId++);
        m_clientCid = QString::fromStdString(request.add_track().cid());
        wire::SignalResponse response;
        auto *published = response.mutable_track_published();
        published->set_cid(request.add_track().cid());
        published->mutable_track()->set_sid(m_clientTrack.toStdString());
        published->mutable_track()->set_type(wire::AUDIO);
        published->mutable_track()->set_source(wire::MICROPHONE);
        published->mutable_track()->set_name(request.add_track().name());
        connection->send(response);
        break;
    }
    case R::kMute:
        if (QString::fromStdString(request.mute().sid()) == m_clientTrack)
            m_clientMuted = request.mute().muted();
        break;
    case R::kSubscription:
        for (const auto &sid : request.subscription().track_sids()) {
            m_subscriptions.append(QString::fromStdString(sid)
                                   + (request.subscription().subscribe() ? u":1"_qs : u":0"_qs));
            if (QString::fromStdString(sid) == m_sipTrack) {
                connection->sipAudioActive = request.subscription().subscribe();
                connection->offer();
            }
        }
        break;
    case R::kLeave:
        m_clientLeft = true;
        break;
    case R::kPingReq: {
        m_roundTrips.append(request.ping_req().rtt());
        wire::SignalResponse response;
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
