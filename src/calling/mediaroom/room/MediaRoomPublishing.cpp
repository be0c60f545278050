/*
 * Sends what this client publishes: the microphone, keypad digits and subscription changes. The
 * coroutines here start a step and then wait for a room signal. MediaRoom::onResponse stores the
 * server's answer in m_published or the peers and then emits that signal. endWith emits the same
 * signals when the room is left, so after a wait the code checks that the room and its peers still
 * exist before it trusts the result. Offers of the microphone and of the data channels both pass
 * through offerPublisher, which keeps them from overlapping.
 */
#include "calling/mediaroom/room/MediaRoom.h"

#include "calling/media/SignalWait.h"
#include "calling/mediaroom/room/MediaRoomPeers.h"
#include "calling/mediaroom/room/RoomFailures.h"
#include "calling/mediaroom/signal/SignalConnection.h"
#include "calling/mediaroom/signal/SignalFrames.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <utility>

using namespace std::chrono_literals;

namespace ostrane {

namespace {

// Bounds a single wait, not a whole operation: a microphone may wait 10 s for its sid and up to 10
// s more for the answer to its offer.
constexpr auto publishTimeout = 10s;
constexpr auto reliableChannel = "_reliable";
constexpr auto lossyChannel = "_lossy";

} // namespace

// The first enabling in a connected room publishes the microphone; after that the track stays
// published and is only muted or unmuted. Without peers or a track the wish is merely recorded. A
// disconnected room throws, even for a mute.
QCoro::Task<> MediaRoom::setMicrophoneEnabled(bool enabled)
{
    QPointer self(this);
    // Muting does not take the wish back; endWith clears it.
    m_micWanted = m_micWanted || enabled;
    if (m_state == ConnectionState::disconnected)
        throw room::ended();
    if (enabled && !m_micTrack && m_state == ConnectionState::connected) {
        co_await publishMicrophone();
        if (!self)
            throw room::ended();
    }
    if (!m_peers || !m_micTrack) {
        m_micEnabled = enabled;
        co_return;
    }
    m_peers->publisher->setSendMuted(!enabled);
    // publishMicrophone has already set m_micEnabled, so a first enabling normally sends no mute
    // request. Repeating the current state sends none either.
    if (m_micEnabled != enabled) {
        m_micEnabled = enabled;
        wire::SignalRequest request;
        request.mutable_mute()->set_sid(m_micTrack->toStdString());
        request.mutable_mute()->set_muted(!enabled);
        m_signal->send(request);
    }
}

// Needs m_peers to be set, which setMicrophoneEnabled leaves to its check for a connected room.
// The order is fixed: the server must have given the track a sid before the offer that carries it
// goes out.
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
    // The signal does not say which track was published, so the map is searched for this cid after
    // each wake-up, and a signal for another track only starts another wait.
    while (!m_published.contains(cid)) {
        const bool published = co_await SignalWait(this, &MediaRoom::trackPublishedInternal, publishTimeout);
        if (!self || !m_peers)
            throw room::ended();
        if (!published)
            throw MediaRoomError(MediaRoomError::Kind::timedOut,
                                 u"The media room did not take the microphone in time."_qs);
    }
    m_micTrack = m_published.value(cid);
    m_micEnabled = true;
    co_await offerPublisher();
    if (!self || !m_peers)
        throw room::ended();
    // offerPublisher returns once the offer is started, so the answer is awaited separately.
    const bool answered = co_await SignalWait(this, &MediaRoom::publisherAnswered, publishTimeout);
    if (!self || !m_peers)
        throw room::ended();
    if (!answered)
        throw MediaRoomError(MediaRoomError::Kind::timedOut,
                             u"The media room did not answer the microphone in time."_qs);
}

// Returns when the offer has been started, not when it is answered; onResponse clears
// publisherOffering at the answer. If two callers wait for the same answer, the first to wake sets
// the flag again and the second, back at the loop's condition, waits for the next answer.
QCoro::Task<> MediaRoom::offerPublisher()
{
    QPointer self(this);
    // One offer at a time: the server answers them in turn.
    while (m_peers && m_peers->publisherOffering) {
        const bool answered = co_await SignalWait(this, &MediaRoom::publisherAnswered, publishTimeout);
        if (!self)
            throw room::ended();
        if (!answered)
            throw MediaRoomError(MediaRoomError::Kind::timedOut, u"The media room did not answer in time."_qs);
    }
    if (!m_peers)
        throw room::ended();
    // Nothing suspends between the loop's last check and this line, so two callers cannot both
    // pass.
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
    // The number is taken when the key is queued, so a key dropped later leaves a gap in the
    // sequence.
    packet.set_sequence(++m_dtmfSequence);
    m_pendingDtmf.append(QByteArray::fromStdString(packet.SerializeAsString()));
    if (m_peers && !m_peers->channelsMade) {
        // Our data channels come with the first key, in an offer of their own: a call that
        // sends no data keeps no association, whose timer would wake every 10 ms.
        m_peers->channelsMade = true;
        // channelsMade is set before the wait below, so a second key pressed during the offer does
        // not make the channels again.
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
            throw room::ended();
    }
    // channelOpened may be meant for the other channel, so the reliable one is checked again after
    // each wake-up.
    while (m_peers && !m_peers->publisher->isChannelOpen(channel)) {
        const bool opened = co_await SignalWait(m_peers->publisher.get(), &WebRtcPeer::channelOpened, publishTimeout);
        if (!self)
            throw room::ended();
        if (!opened) {
            m_pendingDtmf.clear();
            throw MediaRoomError(MediaRoomError::Kind::timedOut, u"The keypad tone could not be sent."_qs);
        }
    }
    if (!m_peers) {
        m_pendingDtmf.clear();
        throw room::ended();
    }
    // Emptying the queue in one step keeps a key from being sent twice: with keys 1, 2 and 3
    // waiting, the first call to wake sends all three, and the others find an empty list and
    // return normally.
    const QList<QByteArray> queued = std::exchange(m_pendingDtmf, {});
    for (const QByteArray &bytes : queued) {
        if (!m_peers->publisher->sendData(channel, bytes))
            throw MediaRoomError(MediaRoomError::Kind::network, u"The keypad tone could not be sent."_qs);
    }
}

// Only sends the request: it returns without waiting for the server to act on it.
QCoro::Task<> MediaRoom::setSubscribed(QString trackSid, bool subscribed)
{
    if (!m_signal || !m_signal->isOpen())
        throw room::ended();
    wire::SignalRequest request;
    auto *update = request.mutable_subscription();
    update->add_track_sids(trackSid.toStdString());
    update->set_subscribe(subscribed);
    // The sid is also sent paired with the participant that owns it. A track that no known
    // participant lists still goes out in the plain list above.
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

} // namespace ostrane
