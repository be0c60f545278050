/*
 * Joins a room in two stages, the server's answer on the signalling channel and then the
 * subscriber's audio connection, and takes both down again. connect guards the state and leaves
 * the work to joinOnce, which begins by dropping whatever an earlier attempt left. makePeers
 * builds the two WebRTC peers from the server's join message and ties their candidates,
 * descriptions, statistics and failures to the signalling channel or the room. A failure noted in
 * m_joinError during a wait is thrown once joinOnce resumes.
 */
#include "calling/mediaroom/room/MediaRoom.h"

#include "calling/media/SignalWait.h"
#include "calling/mediaroom/elements/GstSupport.h"
#include "calling/mediaroom/room/MediaRoomPeers.h"
#include "calling/mediaroom/room/RoomFailures.h"
#include "calling/mediaroom/signal/SignalConnection.h"
#include "calling/mediaroom/signal/SignalFrames.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <utility>

using namespace std::chrono_literals;

namespace ostrane {

namespace {

constexpr auto joinTimeout = 15s;
constexpr auto connectTimeout = 15s;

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

QCoro::Task<> MediaRoom::connect(QUrl url, QString token)
{
    if (m_state != ConnectionState::disconnected)
        throw MediaRoomError(MediaRoomError::Kind::invalidState, u"The media room is already joined."_qs);
    m_url = std::move(url);
    m_token = std::move(token);
    // Must come before joinOnce, which takes a disconnected state after a wait to mean the call
    // was ended.
    setState(ConnectionState::connecting);
    // The room can be destroyed while the coroutine is suspended, so members are touched after a
    // wait only if this pointer still holds.
    QPointer self(this);
    try {
        co_await joinOnce();
    } catch (...) {
        if (self) {
            // Leaves the room as it was before the call, so connect can be tried again; the
            // failure itself still goes to the caller.
            dropConnection();
            setState(ConnectionState::disconnected);
        }
        throw;
    }
    if (!self)
        throw room::ended();
    setState(ConnectionState::connected);
}

QCoro::Task<> MediaRoom::joinOnce()
{
    QPointer self(this);
    dropConnection();
    // An error kept from an earlier attempt would otherwise be thrown as this one's.
    m_joinError.reset();
    m_soundGone = false;
    m_signal = new SignalConnection(this);
    // Connected before open, so nothing the channel reports while opening is missed.
    QObject::connect(m_signal, &SignalConnection::received, this, &MediaRoom::onResponse);
    QObject::connect(m_signal, &SignalConnection::lost, this, &MediaRoom::onSignalLost);
    QObject::connect(m_signal, &SignalConnection::untrusted, this, &MediaRoom::onUntrusted);
    QObject::connect(m_signal, &SignalConnection::malformed, this, &MediaRoom::refuseMedia);
    m_signal->open(m_url, m_token);

    const bool answered = co_await SignalWait(this, &MediaRoom::joinAnswered, joinTimeout);
    // The pointer is tested first because the state can't be read from a destroyed room. The
    // recorded error comes next, ahead of the timeout, so the caller gets the specific cause when
    // there is one.
    if (!self || m_state == ConnectionState::disconnected)
        throw room::ended();
    if (m_joinError)
        throw *m_joinError;
    if (!answered || !m_peers)
        throw MediaRoomError(MediaRoomError::Kind::timedOut, u"The media room did not answer in time."_qs);

    // The room counts as joined once the subscriber connection is up.
    while (m_peers && m_peers->subscriber->state() != WebRtcPeer::State::Connected) {
        if (m_peers->subscriber->state() == WebRtcPeer::State::Failed)
            throw MediaRoomError(MediaRoomError::Kind::network, u"The call's audio connection failed."_qs);
        // Each state change starts a new limit: a peer that changes state after 14 s and connects
        // 14 s later still joins, after 28 s. A peer already connected skips the wait.
        const bool changed = co_await SignalWait(m_peers->subscriber.get(), &WebRtcPeer::stateChanged, connectTimeout);
        // Checked before the test for an ended room, since a failure may also have dropped the
        // peers, and its cause would be lost behind the general error.
        if (self && m_joinError)
            throw *m_joinError;
        if (!self || !m_peers || m_state == ConnectionState::disconnected)
            throw room::ended();
        if (!changed)
            throw MediaRoomError(MediaRoomError::Kind::timedOut, u"The call's audio did not connect in time."_qs);
    }
    if (!m_peers)
        throw m_joinError.value_or(room::ended());
    // dropConnection clears the published track but not this wish, so a new join publishes the
    // microphone again.
    if (m_micWanted) {
        co_await publishMicrophone();
        if (!self)
            throw room::ended();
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
    // Built before the echo probe and declineData are set below, so those two options reach the
    // subscriber alone. Moving this line down would change the publisher.
    m_peers->publisher = std::make_unique<WebRtcPeer>(options);
    // Cancellation needs both elements, one processing the capture and one listening to the
    // playback; if either is missing, no probe is named.
    if (m_route.voiceProcessing && gst::hasElement("webrtcdsp") && gst::hasElement("webrtcechoprobe")) {
        // The count is shared by all rooms in the process, so two sets of peers never use the same
        // probe name. The first is ostrane_echo_probe_1.
        static int probes = 0;
        m_peers->echoProbe = u"ostrane_echo_probe_%1"_qs.arg(++probes);
        options.echoProbe = m_peers->echoProbe;
    }
    // The server's data channels carry nothing this client reads.
    options.declineData = true;
    m_peers->subscriber = std::make_unique<WebRtcPeer>(options);
    WebRtcPeer *publisher = m_peers->publisher.get();
    WebRtcPeer *subscriber = m_peers->subscriber.get();

    // Both peers use this one helper, and the target tells the server which connection a candidate
    // belongs to. A candidate found after the signalling channel is gone is dropped.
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
    // The two connections negotiate in opposite directions: on the publisher this client makes the
    // offer, on the subscriber it answers the server's.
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
        // Read when the answer is ready, so it carries the id held at that moment; it tells the
        // server which offer is being answered.
        answer->set_id(m_peers->offerId);
        if (m_signal)
            m_signal->send(request);
    });
    QObject::connect(subscriber, &WebRtcPeer::remoteAudio, this, &MediaRoom::onRemoteAudio);
    QObject::connect(subscriber, &WebRtcPeer::levelMeasured, this, &MediaRoom::remoteAudioLevel);
    // The flag records which peer the figures come from, as both report to the same handler.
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
        // Cut off first, so that abandoning the channel can't call back into the room. Deletion is
        // deferred because this may run inside one of the channel's own signals, and the pointer
        // is cleared at once so later sends see no channel.
        m_signal->disconnect(this);
        m_signal->abandon();
        m_signal->deleteLater();
        m_signal = nullptr;
    }
    m_peers.reset();
    // These identifiers belong to the connection just dropped and would mislead the next one. The
    // participant list, the state and the tracks chosen for statistics are left alone, and no room
    // signal is emitted here.
    m_midToTrack.clear();
    m_trackSsrc.clear();
    m_micTrack.reset();
    m_published.clear();
}

} // namespace ostrane
