#include "calling/mediaroom/room/MediaRoom.h"

#include "calling/media/SignalWait.h"
#include "calling/mediaroom/elements/GstSupport.h"
#include "calling/mediaroom/elements/SoundServerStream.h"
#include "calling/mediaroom/peer/SdpMedia.h"
#include "calling/mediaroom/peer/WebRtcStats.h"
#include "calling/mediaroom/signal/SignalConnection.h"
#include "calling/mediaroom/signal/SignalFrames.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <chrono>
#include <utility>

Q_LOGGING_CATEGORY(lcRoom, "ostrane.calling.room")

using namespace std::chrono_literals;

namespace ostrane {

namespace {

constexpr auto joinTimeout = 15s;
constexpr auto publishTimeout = 10s;
constexpr auto connectTimeout = 15s;
/// A pipeline that fails this soon after a rejoin fails again rather than anew: the rejoins go
/// on down the delays instead of starting over.
constexpr auto audioSettles = 10s;
/// A room waiting for the sound server tries it again this long after the last word of it.
constexpr auto soundRecheck = 60s;
constexpr auto reliableChannel = "_reliable";
constexpr auto lossyChannel = "_lossy";
// More media sections than a room ever negotiates.

MediaRoomError ended()
{
    return MediaRoomError(MediaRoomError::Kind::invalidState, u"The media room was left."_qs);
}

MediaRoomError connectionLost()
{
    return MediaRoomError(MediaRoomError::Kind::network, u"The connection to the media room was lost."_qs);
}

MediaRoomError audioFailed()
{
    return MediaRoomError(MediaRoomError::Kind::mediaFailure, u"The call's audio failed."_qs);
}

/// A gst-launch property value in quotes, so a device name can add no element or property.
QString quoted(const QString &value)
{
    QString escaped = value;
    escaped.replace(u'\\', u"\\\\"_qs).replace(u'"', u"\\\""_qs);
    return u'"' + escaped + u'"';
}

RoomParticipant::Kind kindOf(wire::ParticipantInfo::Kind kind)
{
    switch (kind) {
    case wire::ParticipantInfo::STANDARD:
        return RoomParticipant::Kind::standard;
    case wire::ParticipantInfo::INGRESS:
        return RoomParticipant::Kind::ingress;
    case wire::ParticipantInfo::EGRESS:
        return RoomParticipant::Kind::egress;
    case wire::ParticipantInfo::SIP:
        return RoomParticipant::Kind::sip;
    case wire::ParticipantInfo::AGENT:
        return RoomParticipant::Kind::agent;
    default:
        return RoomParticipant::Kind::other;
    }
}

RoomParticipant participantOf(const wire::ParticipantInfo &info)
{
    RoomParticipant participant;
    participant.sid = QString::fromStdString(info.sid());
    participant.identity = QString::fromStdString(info.identity());
    participant.kind = kindOf(info.kind());
    participant.version = info.version();
    for (const auto &[key, value] : info.attributes())
        participant.attributes.insert(QString::fromStdString(key), QString::fromStdString(value));
    for (const auto &track : info.tracks()) {
        if (track.type() == wire::AUDIO)
            participant.audioTracks.append(QString::fromStdString(track.sid()));
    }
    return participant;
}

MediaRoom::Quality qualityOf(wire::ConnectionQuality quality)
{
    switch (quality) {
    case wire::POOR:
        return MediaRoom::Quality::poor;
    case wire::GOOD:
        return MediaRoom::Quality::good;
    case wire::EXCELLENT:
        return MediaRoom::Quality::excellent;
    case wire::LOST:
        return MediaRoom::Quality::lost;
    default:
        return MediaRoom::Quality::unknown;
    }
}

/// The server's relay address in the form webrtcbin takes: turn(s)://user:pass@host:port?transport=…
QString turnUrl(const QString &url, const QString &username, const QString &credential)
{
    const qsizetype colon = url.indexOf(u':');
    const QString scheme = url.left(colon);
    QString rest = url.mid(colon + 1);
    while (rest.startsWith(u'/'))
        rest.remove(0, 1);
    return scheme + u"://"_qs + QString::fromUtf8(QUrl::toPercentEncoding(username)) + u':'
        + QString::fromUtf8(QUrl::toPercentEncoding(credential)) + u'@' + rest;
}

} // namespace

struct MediaRoom::Peers {
    std::unique_ptr<WebRtcPeer> publisher;
    std::unique_ptr<WebRtcPeer> subscriber;
    bool publisherRemoteSet = false;
    bool subscriberRemoteSet = false;
    QList<QPair<int, QString>> publisherPending;
    QList<QPair<int, QString>> subscriberPending;
    quint32 offerId = 0;
    bool publisherOffering = false; // our offer waits for the server's answer
    bool channelsMade = false; // our data channels, made at the first keypad packet
    QString echoProbe; // the subscriber's echo probe, for the microphone's echo canceller
};

MediaRoom::MediaRoom(AudioRoute route, QObject *parent)
    : QObject(parent)
    , m_route(std::move(route))
{
    m_statsTimer.setInterval(1s);
    QObject::connect(&m_statsTimer, &QTimer::timeout, this, &MediaRoom::requestStatistics);
    m_rejoinDeadline.setSingleShot(true);
    QObject::connect(&m_rejoinDeadline, &QTimer::timeout, this, [this] {
        if (!m_rejoining)
            return;
        qCInfo(lcRoom) << "rejoining gave up after" << m_rejoinWindow.count() << "ms";
        m_rejoining = false;
        endWith(connectionLost());
    });
}

MediaRoom::~MediaRoom()
{
    dropConnection();
}

void MediaRoom::setState(ConnectionState state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT connectionStateChanged(state);
}

QString MediaRoom::captureDescription() const
{
    QString description = m_route.captureElement;
    if (m_route.input && !m_route.input->isEmpty())
        description += u" device="_qs + quoted(*m_route.input);
    return description;
}

QString MediaRoom::playbackDescription() const
{
    QString description = m_route.playbackElement;
    if (m_route.output && !m_route.output->isEmpty())
        description += u" device="_qs + quoted(*m_route.output);
    return description;
}

void MediaRoom::setRoute(AudioRoute route)
{
    // Streams built from now on use the new devices; running ones keep theirs until rejoined.
    m_route = std::move(route);
}

void MediaRoom::setStatisticsEnabled(const QString &trackSid, bool enabled)
{
    if (enabled)
        m_statsTracks.insert(trackSid);
    else
        m_statsTracks.remove(trackSid);
    if (m_statsTracks.isEmpty())
        m_statsTimer.stop();
    else if (!m_statsTimer.isActive())
        m_statsTimer.start();
}

void MediaRoom::requestStatistics()
{
    if (!m_peers || m_state != ConnectionState::connected)
        return;
    bool local = false;
    bool remote = false;
    for (const QString &track : std::as_const(m_statsTracks)) {
        if (track == m_micTrack)
            local = true;
        else if (m_trackSsrc.contains(track))
            remote = true;
    }
    if (local)
        m_peers->publisher->requestStats();
    if (remote)
        m_peers->subscriber->requestStats();
}

void MediaRoom::onStatistics(bool publisher, const QVariantMap &raw)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000;
    for (const QString &track : QSet(m_statsTracks)) {
        StatsReport report;
        if (publisher && track == m_micTrack)
            report = WebRtcStats::trackReport(raw, WebRtcStats::Direction::sending, 0, now);
        else if (!publisher && m_trackSsrc.contains(track))
            report = WebRtcStats::trackReport(raw, WebRtcStats::Direction::receiving, m_trackSsrc.value(track), now);
        if (!report.entries().isEmpty())
            Q_EMIT statisticsUpdated(track, report);
    }
}

QCoro::Task<> MediaRoom::connect(QUrl url, QString token)
{
    if (m_state != ConnectionState::disconnected)
        throw MediaRoomError(MediaRoomError::Kind::invalidState, u"The media room is already joined."_qs);
    m_url = std::move(url);
    m_token = std::move(token);
    setState(ConnectionState::connecting);
    QPointer self(this);
    try {
        co_await joinOnce();
    } catch (...) {
        if (self) {
            dropConnection();
            setState(ConnectionState::disconnected);
        }
        throw;
    }
    if (!self)
        throw ended();
    setState(ConnectionState::connected);
}

QCoro::Task<> MediaRoom::joinOnce()
{
    QPointer self(this);
    dropConnection();
    m_joinError.reset();
    m_soundGone = false;
    m_signal = new SignalConnection(this);
    QObject::connect(m_signal, &SignalConnection::received, this, &MediaRoom::onResponse);
    QObject::connect(m_signal, &SignalConnection::lost, this, &MediaRoom::onSignalLost);
    QObject::connect(m_signal, &SignalConnection::untrusted, this, &MediaRoom::onUntrusted);
    QObject::connect(m_signal, &SignalConnection::malformed, this, &MediaRoom::refuseMedia);
    m_signal->open(m_url, m_token);

    const bool answered = co_await SignalWait(this, &MediaRoom::joinAnswered, joinTimeout);
    if (!self || m_state == ConnectionState::disconnected)
        throw ended();
    if (m_joinError)
        throw *m_joinError;
    if (!answered || !m_peers)
        throw MediaRoomError(MediaRoomError::Kind::timedOut, u"The media room did not answer in time."_qs);

    // The room counts as joined once the subscriber connection is up.
    while (m_peers && m_peers->subscriber->state() != WebRtcPeer::State::Connected) {
        if (m_peers->subscriber->state() == WebRtcPeer::State::Failed)
            throw MediaRoomError(MediaRoomError::Kind::network, u"The call's audio connection failed."_qs);
        const bool changed = co_await SignalWait(m_peers->subscriber.get(), &WebRtcPeer::stateChanged, connectTimeout);
        if (self && m_joinError)
            throw *m_joinError;
        if (!self || !m_peers || m_state == ConnectionState::disconnected)
            throw ended();
        if (!changed)
            throw MediaRoomError(MediaRoomError::Kind::timedOut, u"The call's audio did not connect in time."_qs);
    }
    if (!m_peers)
        throw m_joinError.value_or(ended());
    if (m_micWanted) {
        co_await publishMicrophone();
        if (!self)
            throw ended();
    }
    // A pipeline that failed while the room was joined (a microphone that cannot be opened).
    if (m_joinError)
        throw *m_joinError;
}

void MediaRoom::makePeers(const wire::JoinResponse &join)
{
    WebRtcPeer::Options options;
    for (const auto &server : join.ice_servers()) {
        for (const auto &raw : server.urls()) {
            const QString url = QString::fromStdString(raw);
            if (url.startsWith(u"stun:"_qs))
                options.stunServers.append(u"stun://"_qs + url.mid(5));
            else if (url.startsWith(u"turn:"_qs) || url.startsWith(u"turns:"_qs))
                options.turnServers.append(turnUrl(url, QString::fromStdString(server.username()),
                                                   QString::fromStdString(server.credential())));
        }
    }
    options.relayOnly = join.client_configuration().force_relay() == wire::ENABLED;
    // A server on this machine is reached over loopback, which ICE does not gather by default.
    options.loopbackCandidates = QHostAddress(m_url.host()).isLoopback() || m_url.host() == u"localhost"_qs;
    options.playback = playbackDescription();

    m_peers = std::make_unique<Peers>();
    m_peers->publisher = std::make_unique<WebRtcPeer>(options);
    if (m_route.voiceProcessing && gst::hasElement("webrtcdsp") && gst::hasElement("webrtcechoprobe")) {
        static int probes = 0;
        m_peers->echoProbe = u"ostrane_echo_probe_%1"_qs.arg(++probes);
        options.echoProbe = m_peers->echoProbe;
    }
    // The server's data channels carry nothing this client reads.
    options.declineData = true;
    m_peers->subscriber = std::make_unique<WebRtcPeer>(options);
    WebRtcPeer *publisher = m_peers->publisher.get();
    WebRtcPeer *subscriber = m_peers->subscriber.get();

    const auto trickle = [this](wire::SignalTarget target, int mline, const QString &mid, const QString &candidate) {
        const QJsonObject init{{u"candidate"_qs, candidate}, {u"sdpMid"_qs, mid}, {u"sdpMLineIndex"_qs, mline}};
        wire::SignalRequest request;
        request.mutable_trickle()->set_candidateinit(QJsonDocument(init).toJson(QJsonDocument::Compact).toStdString());
        request.mutable_trickle()->set_target(target);
        if (m_signal)
            m_signal->send(request);
    };
    QObject::connect(publisher, &WebRtcPeer::localCandidate, this,
                     [trickle](int mline, const QString &mid, const QString &candidate) {
                         trickle(wire::PUBLISHER, mline, mid, candidate);
                     });
    QObject::connect(subscriber, &WebRtcPeer::localCandidate, this,
                     [trickle](int mline, const QString &mid, const QString &candidate) {
                         trickle(wire::SUBSCRIBER, mline, mid, candidate);
                     });
    QObject::connect(publisher, &WebRtcPeer::localDescription, this, [this](const QString &type, const QString &sdp) {
        wire::SignalRequest request;
        auto *offer = request.mutable_offer();
        offer->set_type(type.toStdString());
        offer->set_sdp(sdp.toStdString());
        if (m_signal)
            m_signal->send(request);
    });
    QObject::connect(subscriber, &WebRtcPeer::localDescription, this, [this](const QString &type, const QString &sdp) {
        wire::SignalRequest request;
        auto *answer = request.mutable_answer();
        answer->set_type(type.toStdString());
        answer->set_sdp(sdp.toStdString());
        answer->set_id(m_peers->offerId);
        if (m_signal)
            m_signal->send(request);
    });
    QObject::connect(subscriber, &WebRtcPeer::remoteAudio, this, &MediaRoom::onRemoteAudio);
    QObject::connect(subscriber, &WebRtcPeer::levelMeasured, this, &MediaRoom::remoteAudioLevel);
    QObject::connect(publisher, &WebRtcPeer::statsReady, this,
                     [this](const QVariantMap &raw) { onStatistics(true, raw); });
    QObject::connect(subscriber, &WebRtcPeer::statsReady, this,
                     [this](const QVariantMap &raw) { onStatistics(false, raw); });
    QObject::connect(publisher, &WebRtcPeer::stateChanged, this, &MediaRoom::onPeerState);
    QObject::connect(subscriber, &WebRtcPeer::stateChanged, this, &MediaRoom::onPeerState);
    QObject::connect(publisher, &WebRtcPeer::pipelineFailed, this, &MediaRoom::onPipelineFailed);
    QObject::connect(subscriber, &WebRtcPeer::pipelineFailed, this, &MediaRoom::onPipelineFailed);
}

void MediaRoom::dropConnection()
{
    if (m_signal) {
        m_signal->disconnect(this);
        m_signal->abandon();
        m_signal->deleteLater();
        m_signal = nullptr;
    }
    m_peers.reset();
    m_midToTrack.clear();
    m_trackSsrc.clear();
    m_micTrack.reset();
    m_published.clear();
}

void MediaRoom::onResponse(const wire::SignalResponse &response)
{
    using R = wire::SignalResponse;
    switch (response.message_case()) {
    case R::kJoin:
        onJoin(response.join());
        break;
    case R::kLeave:
        onServerLeave(response.leave().reason(), response.leave().action());
        break;
    case R::kOffer: {
        QHash<QString, QString> midToTrack;
        for (const auto &[mid, track] : response.offer().mid_to_track_id())
            midToTrack.insert(QString::fromStdString(mid), QString::fromStdString(track));
        onSubscriberOffer(QString::fromStdString(response.offer().sdp()), response.offer().id(), midToTrack);
        break;
    }
    case R::kAnswer:
        if (m_peers) {
            QString refusal;
            if (!m_peers->publisher->setRemoteDescription(u"answer"_qs, QString::fromStdString(response.answer().sdp()),
                                                          &refusal)) {
                refuseMedia(refusal);
                break;
            }
            m_peers->publisherRemoteSet = true;
            m_peers->publisherOffering = false;
            for (const auto &[mline, candidate] : std::as_const(m_peers->publisherPending))
                m_peers->publisher->addRemoteCandidate(mline, candidate);
            m_peers->publisherPending.clear();
            Q_EMIT publisherAnswered();
        }
        break;
    case R::kTrickle: {
        if (!m_peers)
            break;
        const std::string &init = response.trickle().candidateinit();
        if (!QJsonDocument::fromJson(QByteArray::fromStdString(init)).isObject()) {
            refuseMedia(u"an unreadable candidate"_qs);
            break;
        }
        const std::optional<SignalFrames::TrickleCandidate> trickled = SignalFrames::trickleCandidate(init);
        if (!trickled) {
            qCDebug(lcRoom) << "trickle message without a usable candidate skipped";
            break;
        }
        const int mline = trickled->mediaSection;
        const QString &candidate = trickled->candidate;
        const bool toPublisher = response.trickle().target() == wire::PUBLISHER;
        WebRtcPeer *peer = toPublisher ? m_peers->publisher.get() : m_peers->subscriber.get();
        const bool remoteSet = toPublisher ? m_peers->publisherRemoteSet : m_peers->subscriberRemoteSet;
        if (remoteSet)
            peer->addRemoteCandidate(mline, candidate);
        else
            (toPublisher ? m_peers->publisherPending : m_peers->subscriberPending).append({mline, candidate});
        break;
    }
    case R::kUpdate:
        for (const auto &info : response.update().participants())
            onParticipantInfo(info);
        break;
    case R::kTrackPublished:
        m_published.insert(QString::fromStdString(response.track_published().cid()),
                           QString::fromStdString(response.track_published().track().sid()));
        Q_EMIT trackPublishedInternal();
        break;
    case R::kConnectionQuality:
        for (const auto &update : response.connection_quality().updates())
            Q_EMIT connectionQualityChanged(QString::fromStdString(update.participant_sid()),
                                            qualityOf(update.quality()));
        break;
    case R::kRefreshToken:
        m_token = QString::fromStdString(response.refresh_token());
        break;
    case R::kMute:
        // The server muted our microphone.
        if (m_peers && response.mute().muted() && m_micTrack == QString::fromStdString(response.mute().sid())) {
            m_peers->publisher->setSendMuted(true);
            m_micEnabled = false;
        }
        break;
    default:
        break;
    }
}

void MediaRoom::onJoin(const wire::JoinResponse &join)
{
    m_localSid = QString::fromStdString(join.participant().sid());
    m_localIdentity = QString::fromStdString(join.participant().identity());
    QList<RoomParticipant> participants;
    for (const auto &info : join.other_participants()) {
        if (info.state() != wire::ParticipantInfo::DISCONNECTED)
            participants.append(participantOf(info));
    }
    // After a rejoin the new list replaces the old one; who is gone has left.
    const QList<RoomParticipant> previous = std::exchange(m_participants, participants);
    for (const RoomParticipant &old : previous) {
        const bool stays = std::any_of(participants.begin(), participants.end(),
                                       [&](const RoomParticipant &p) { return p.identity == old.identity; });
        if (!stays)
            Q_EMIT participantDisconnected(old);
    }
    makePeers(join);
    m_signal->startKeepAlive(join.ping_interval(), join.ping_timeout());
    Q_EMIT joinAnswered();
}

void MediaRoom::onParticipantInfo(const wire::ParticipantInfo &info)
{
    const QString sid = QString::fromStdString(info.sid());
    if (sid == m_localSid || info.identity() == m_localIdentity.toStdString())
        return;
    const auto found = std::find_if(m_participants.begin(), m_participants.end(),
                                    [&](const RoomParticipant &p) { return p.sid == sid; });
    if (info.state() == wire::ParticipantInfo::DISCONNECTED) {
        if (found != m_participants.end()) {
            const RoomParticipant gone = *found;
            m_participants.erase(found);
            Q_EMIT participantDisconnected(gone);
        }
        return;
    }
    RoomParticipant participant = participantOf(info);
    if (found == m_participants.end()) {
        m_participants.append(participant);
        Q_EMIT participantConnected(participant);
        return;
    }
    if (info.version() < found->version)
        return; // an older description than the one held
    const bool attributesChanged = found->attributes != participant.attributes;
    *found = participant;
    if (attributesChanged)
        Q_EMIT participantAttributesChanged(participant);
}

void MediaRoom::onSubscriberOffer(const QString &sdp, quint32 id, const QHash<QString, QString> &midToTrack)
{
    if (!m_peers)
        return;
    m_peers->offerId = id;
    for (const SdpMedia &media : SdpMedia::parse(sdp)) {
        if (media.kind != u"audio"_qs)
            continue;
        const QString track = midToTrack.value(media.mid, media.trackId);
        if (!track.isEmpty())
            m_midToTrack.insert(media.mid, track);
    }
    QString refusal;
    if (!m_peers->subscriber->setRemoteDescription(u"offer"_qs, sdp, &refusal)) {
        refuseMedia(refusal);
        return;
    }
    m_peers->subscriberRemoteSet = true;
    for (const auto &[mline, candidate] : std::as_const(m_peers->subscriberPending))
        m_peers->subscriber->addRemoteCandidate(mline, candidate);
    m_peers->subscriberPending.clear();
}

void MediaRoom::onRemoteAudio(const QString &mid, quint32 ssrc)
{
    const QString track = m_midToTrack.value(mid);
    if (track.isEmpty())
        return;
    m_trackSsrc.insert(track, ssrc);
    for (const RoomParticipant &participant : std::as_const(m_participants)) {
        if (participant.audioTracks.contains(track)) {
            Q_EMIT trackSubscribed(participant, track);
            return;
        }
    }
}

QCoro::Task<> MediaRoom::setMicrophoneEnabled(bool enabled)
{
    QPointer self(this);
    m_micWanted = m_micWanted || enabled;
    if (m_state == ConnectionState::disconnected)
        throw ended();
    if (enabled && !m_micTrack && m_state == ConnectionState::connected) {
        co_await publishMicrophone();
        if (!self)
            throw ended();
    }
    if (!m_peers || !m_micTrack) {
        m_micEnabled = enabled;
        co_return;
    }
    m_peers->publisher->setSendMuted(!enabled);
    if (m_micEnabled != enabled) {
        m_micEnabled = enabled;
        wire::SignalRequest request;
        request.mutable_mute()->set_sid(m_micTrack->toStdString());
        request.mutable_mute()->set_muted(!enabled);
        m_signal->send(request);
    }
}

QCoro::Task<> MediaRoom::publishMicrophone()
{
    QPointer self(this);
    WebRtcPeer *publisher = m_peers->publisher.get();
    const QString cid = publisher->addAudioSource(captureDescription(), m_peers->echoProbe);
    if (cid.isEmpty())
        throw MediaRoomError(MediaRoomError::Kind::mediaFailure, u"The microphone could not be opened."_qs);
    wire::SignalRequest request;
    auto *add = request.mutable_add_track();
    add->set_cid(cid.toStdString());
    add->set_name("microphone");
    add->set_type(wire::AUDIO);
    add->set_source(wire::MICROPHONE);
    add->set_disable_red(true);
    m_signal->send(request);
    while (!m_published.contains(cid)) {
        const bool published = co_await SignalWait(this, &MediaRoom::trackPublishedInternal, publishTimeout);
        if (!self || !m_peers)
            throw ended();
        if (!published)
            throw MediaRoomError(MediaRoomError::Kind::timedOut,
                                 u"The media room did not take the microphone in time."_qs);
    }
    m_micTrack = m_published.value(cid);
    m_micEnabled = true;
    co_await offerPublisher();
    if (!self || !m_peers)
        throw ended();
    const bool answered = co_await SignalWait(this, &MediaRoom::publisherAnswered, publishTimeout);
    if (!self || !m_peers)
        throw ended();
    if (!answered)
        throw MediaRoomError(MediaRoomError::Kind::timedOut,
                             u"The media room did not answer the microphone in time."_qs);
}

QCoro::Task<> MediaRoom::offerPublisher()
{
    QPointer self(this);
    // One offer at a time: the server answers them in turn.
    while (m_peers && m_peers->publisherOffering) {
        const bool answered = co_await SignalWait(this, &MediaRoom::publisherAnswered, publishTimeout);
        if (!self)
            throw ended();
        if (!answered)
            throw MediaRoomError(MediaRoomError::Kind::timedOut, u"The media room did not answer in time."_qs);
    }
    if (!m_peers)
        throw ended();
    m_peers->publisherOffering = true;
    m_peers->publisher->createOffer();
}

QCoro::Task<> MediaRoom::publishDtmf(quint32 code, QString digit)
{
    QPointer self(this);
    const QString channel = QString::fromLatin1(reliableChannel);
    // Keys leave in the order they were pressed: each joins the queue, and whoever finds the
    // channel open sends the whole queue. A key that waits for the channel is never overtaken
    // by a later one that finds it open first.
    wire::DataPacket packet;
    packet.set_kind(wire::DataPacket::RELIABLE);
    packet.mutable_sip_dtmf()->set_code(code);
    packet.mutable_sip_dtmf()->set_digit(digit.toStdString());
    packet.set_sequence(++m_dtmfSequence);
    m_pendingDtmf.append(QByteArray::fromStdString(packet.SerializeAsString()));
    if (m_peers && !m_peers->channelsMade) {
        // Our data channels come with the first key, in an offer of their own: a call that
        // sends no data keeps no association, whose timer would wake every 10 ms.
        m_peers->channelsMade = true;
        m_peers->publisher->createDataChannel(QString::fromLatin1(reliableChannel), true);
        m_peers->publisher->createDataChannel(QString::fromLatin1(lossyChannel), false, 0);
        try {
            co_await offerPublisher();
        } catch (...) {
            if (self)
                m_pendingDtmf.clear();
            throw;
        }
        if (!self)
            throw ended();
    }
    while (m_peers && !m_peers->publisher->isChannelOpen(channel)) {
        const bool opened = co_await SignalWait(m_peers->publisher.get(), &WebRtcPeer::channelOpened, publishTimeout);
        if (!self)
            throw ended();
        if (!opened) {
            m_pendingDtmf.clear();
            throw MediaRoomError(MediaRoomError::Kind::timedOut, u"The keypad tone could not be sent."_qs);
        }
    }
    if (!m_peers) {
        m_pendingDtmf.clear();
        throw ended();
    }
    const QList<QByteArray> queued = std::exchange(m_pendingDtmf, {});
    for (const QByteArray &bytes : queued) {
        if (!m_peers->publisher->sendData(channel, bytes))
            throw MediaRoomError(MediaRoomError::Kind::network, u"The keypad tone could not be sent."_qs);
    }
}

QCoro::Task<> MediaRoom::setSubscribed(QString trackSid, bool subscribed)
{
    if (!m_signal || !m_signal->isOpen())
        throw ended();
    wire::SignalRequest request;
    auto *update = request.mutable_subscription();
    update->add_track_sids(trackSid.toStdString());
    update->set_subscribe(subscribed);
    for (const RoomParticipant &participant : std::as_const(m_participants)) {
        if (participant.audioTracks.contains(trackSid)) {
            auto *tracks = update->add_participant_tracks();
            tracks->set_participant_sid(participant.sid.toStdString());
            tracks->add_track_sids(trackSid.toStdString());
        }
    }
    m_signal->send(request);
    co_return;
}

QCoro::Task<> MediaRoom::disconnect()
{
    m_rejoining = false;
    if (m_signal)
        m_signal->leave();
    const bool wasJoined = m_state != ConnectionState::disconnected;
    endWith(std::nullopt);
    Q_UNUSED(wasJoined);
    co_return;
}

void MediaRoom::endWith(const std::optional<MediaRoomError> &error)
{
    m_rejoinDeadline.stop();
    m_waitingForSound = false;
    Q_EMIT soundSystemMayBeBack(); // a wait for the sound server ends with the room
    const bool wasJoined = m_state != ConnectionState::disconnected;
    dropConnection();
    m_micWanted = false;
    m_micEnabled = false;
    m_participants.clear();
    setState(ConnectionState::disconnected);
    // A join or publication still waiting learns at once that the room was left.
    Q_EMIT joinAnswered();
    Q_EMIT trackPublishedInternal();
    Q_EMIT publisherAnswered();
    if (wasJoined)
        Q_EMIT disconnected(error);
}

void MediaRoom::refuseMedia(const QString &why)
{
    qCWarning(lcRoom) << "the media room's signalling was refused:" << why;
    const MediaRoomError error(MediaRoomError::Kind::mediaFailure,
                               u"The call's audio could not be set up with the media room."_qs);
    if (m_signal)
        m_signal->leave();
    if (m_state == ConnectionState::connecting && !m_rejoining) {
        m_joinError = error;
        dropConnection();
        Q_EMIT joinAnswered();
        return;
    }
    m_rejoining = false;
    endWith(error);
}

void MediaRoom::onServerLeave(int reason, int action)
{
    if (m_state == ConnectionState::connecting) {
        m_joinError = MediaRoomError(MediaRoomError::Kind::joinRefused,
                                     MediaRoomError::fromDisconnectReason(reason).description());
        dropConnection();
        Q_EMIT joinAnswered();
        return;
    }
    if (action == wire::LeaveRequest::RESUME || action == wire::LeaveRequest::RECONNECT) {
        onSignalLost(u"the server asked for a reconnect"_qs);
        return;
    }
    if (m_signal)
        m_signal->abandon();
    endWith(MediaRoomError::fromDisconnectReason(reason));
}

void MediaRoom::onSignalLost(const QString &why)
{
    qCInfo(lcRoom) << "connection lost:" << why;
    // A join, or a rejoin's attempt, that lost its server fails at once rather than at its
    // time-out.
    if (m_state == ConnectionState::connecting || m_state == ConnectionState::reconnecting) {
        m_joinError = connectionLost();
        Q_EMIT joinAnswered();
        return;
    }
    if (m_state != ConnectionState::connected)
        return;
    QCoro::connect(rejoin(0, connectionLost()), this, [] {});
}

void MediaRoom::onUntrusted()
{
    if (m_state == ConnectionState::connecting || m_state == ConnectionState::reconnecting) {
        m_joinError = MediaRoomError::untrustedServer();
        Q_EMIT joinAnswered();
    }
}

void MediaRoom::onPeerState(WebRtcPeer::State state)
{
    if (state == WebRtcPeer::State::Failed && m_state == ConnectionState::connected)
        onSignalLost(u"a peer connection failed"_qs);
}

void MediaRoom::onPipelineFailed(const QString &why)
{
    // Peers left or dropped are gone with their queued reports, so a leave hears none of this.
    qCWarning(lcRoom) << "the call's audio failed:" << why;
    const bool soundGone = SoundServerStream::meansServerGone(why);
    if (m_state == ConnectionState::connecting || m_state == ConnectionState::reconnecting) {
        // The join or the rejoin's attempt under way fails once it is through.
        m_soundGone = m_soundGone || soundGone;
        m_joinError = m_soundGone ? MediaRoomError::soundServerUnreachable() : audioFailed();
        return;
    }
    if (m_state != ConnectionState::connected || m_waitingForSound)
        return;
    if (soundGone) {
        // Every rejoin would fail the same way until the server is back.
        QCoro::connect(awaitSoundServer(), this, [] {});
        return;
    }
    // A rejoin builds every stream afresh with the devices as chosen now. A pipeline that fails
    // again soon after goes on down the delays: a device that fails at every join ends the call.
    const qsizetype first = m_settling.hasExpired() ? 0 : m_nextAttempt;
    if (first >= m_reconnectDelays.size()) {
        if (m_signal)
            m_signal->leave();
        endWith(audioFailed());
        return;
    }
    QCoro::connect(rejoin(first, audioFailed()), this, [] {});
}

void MediaRoom::soundSystemChanged()
{
    Q_EMIT soundSystemMayBeBack();
}

QCoro::Task<> MediaRoom::awaitSoundServer()
{
    QPointer self(this);
    m_waitingForSound = true;
    Q_EMIT soundSystemLost();
    co_await SignalWait(this, &MediaRoom::soundSystemMayBeBack, soundRecheck);
    if (!self || !m_waitingForSound)
        co_return;
    m_waitingForSound = false;
    if (m_state == ConnectionState::connected)
        co_await rejoin(0, MediaRoomError::soundServerUnreachable());
}

QCoro::Task<> MediaRoom::rejoin(qsizetype first, MediaRoomError cause)
{
    // webrtcbin cannot restart ICE, so a lost connection is always rejoined from scratch.
    QPointer self(this);
    m_rejoining = true;
    setState(ConnectionState::reconnecting);
    m_rejoinDeadline.start(m_rejoinWindow);
    Q_EMIT reconnectStarted(std::chrono::duration<double>(m_rejoinWindow).count());
    if (m_signal)
        m_signal->leave();
    dropConnection();
    for (qsizetype attempt = first; attempt < m_reconnectDelays.size(); ++attempt) {
        const int delay = m_reconnectDelays.at(attempt);
        if (delay > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
        if (!self || !m_rejoining)
            co_return;
        if (m_rejoinRoute) {
            if (std::optional<AudioRoute> route = m_rejoinRoute())
                m_route = std::move(*route);
            if (!self || !m_rejoining)
                co_return;
        }
        bool soundGone = false;
        try {
            co_await joinOnce();
            if (!self || !m_rejoining)
                co_return;
            m_rejoining = false;
            m_rejoinDeadline.stop();
            m_nextAttempt = attempt + 1;
            m_settling.setRemainingTime(audioSettles);
            setState(ConnectionState::connected);
            Q_EMIT reconnectCompleted();
            co_return;
        } catch (const MediaRoomError &error) {
            if (!self || !m_rejoining)
                co_return;
            qCInfo(lcRoom) << "rejoin failed:" << error.kindName();
            dropConnection();
            if (error.kind() == MediaRoomError::Kind::untrustedServer) {
                // Every attempt would be refused the same way.
                cause = error;
                break;
            }
            soundGone = error.kind() == MediaRoomError::Kind::soundServerUnreachable;
            cause = error.kind() == MediaRoomError::Kind::mediaFailure || soundGone ? error : connectionLost();
        }
        if (soundGone) {
            // So would every attempt until the sound server is back: the room waits out of the
            // call, then starts over.
            m_rejoinDeadline.stop();
            Q_EMIT soundSystemLost();
            co_await SignalWait(this, &MediaRoom::soundSystemMayBeBack, soundRecheck);
            if (!self || !m_rejoining)
                co_return;
            attempt = first - 1;
            m_rejoinDeadline.start(m_rejoinWindow);
            Q_EMIT reconnectStarted(std::chrono::duration<double>(m_rejoinWindow).count());
        }
    }
    m_rejoining = false;
    m_rejoinDeadline.stop();
    endWith(cause);
}

} // namespace ostrane
