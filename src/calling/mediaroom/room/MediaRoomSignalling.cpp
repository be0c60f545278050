/*
 * Applies the server's signalling messages to the room. onResponse takes each message by type;
 * onJoin sets up the participants and peers, and later messages feed those peers with descriptions
 * and candidates or update the participant list. State is stored before the matching signal is
 * emitted, because coroutines waiting on joinAnswered, publisherAnswered or trackPublishedInternal
 * read it as soon as they wake. Remote audio is tied to its track in two steps: onSubscriberOffer
 * records which track each mid carries, and onRemoteAudio looks the mid up and keeps the ssrc for
 * the statistics.
 */
#include "calling/mediaroom/room/MediaRoom.h"

#include "calling/mediaroom/peer/SdpMedia.h"
#include "calling/mediaroom/room/MediaRoomPeers.h"
#include "calling/mediaroom/room/RoomLogging.h"
#include "calling/mediaroom/signal/SignalConnection.h"
#include "calling/mediaroom/signal/SignalFrames.h"

#include <QJsonDocument>

#include <chrono>
#include <utility>

using namespace std::chrono_literals;

namespace ostrane {

namespace {

// A kind not listed here, such as one added to the protocol later, becomes other.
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

// Keeps audio tracks only. The connection state is not carried over, so callers check for
// DISCONNECTED themselves.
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

// A value not listed here becomes unknown.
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

} // namespace

// Message types without a case are ignored. Pongs end up there too, since SignalConnection has
// already taken the round trip from them.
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
                // refuseMedia drops the connection, so nothing after it may touch the peers.
                refuseMedia(refusal);
                break;
            }
            // From here on candidates go straight to the peer. Those that came before the answer
            // are added now, in the order of their arrival.
            m_peers->publisherRemoteSet = true;
            m_peers->publisherOffering = false;
            for (const auto &[mline, candidate] : std::as_const(m_peers->publisherPending))
                m_peers->publisher->addRemoteCandidate(mline, candidate);
            m_peers->publisherPending.clear();
            // Comes last: offerPublisher may resume on it and must find publisherOffering cleared.
            Q_EMIT publisherAnswered();
        }
        break;
    case R::kTrickle: {
        if (!m_peers)
            break;
        const std::string &init = response.trickle().candidateinit();
        // Two cases are kept apart: text that is not a JSON object refuses the media and ends the
        // attempt or the call, while an object without a usable candidate is only skipped below.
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
        // A candidate can overtake the description it belongs to. One for the subscriber that
        // arrives before the first offer goes into subscriberPending, and onSubscriberOffer adds
        // it once the offer is set.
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
        // Stored under the cid the client chose, which is how publishMicrophone finds the sid the
        // server gave.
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
            // An unmute, or a mute of another track, changes nothing here. Clearing m_micEnabled
            // makes the next setMicrophoneEnabled(true) see a change and send the server an unmute
            // request.
            m_peers->publisher->setSendMuted(true);
            m_micEnabled = false;
        }
        break;
    default:
        break;
    }
}

// Serves first joins and rejoins alike. joinAnswered is emitted last, so that whoever waits for
// the join finds the participants, the peers and the keep-alive in place.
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
    // Compared by identity, not by sid: a participant who came back under a new sid counts as
    // having stayed. Newcomers are not announced here.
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

// Handles one entry of an update: a departure, a newcomer or a change to someone known. Entries
// about ourselves are skipped, whether they match by sid or by identity.
void MediaRoom::onParticipantInfo(const wire::ParticipantInfo &info)
{
    const QString sid = QString::fromStdString(info.sid());
    if (sid == m_localSid || info.identity() == m_localIdentity.toStdString())
        return;
    const auto found = std::find_if(m_participants.begin(), m_participants.end(),
                                    [&](const RoomParticipant &p) { return p.sid == sid; });
    if (info.state() == wire::ParticipantInfo::DISCONNECTED) {
        // A departure of someone not in the list is ignored, so it is not announced twice. The
        // version is not compared for departures.
        if (found != m_participants.end()) {
            // Copied first, because erasing invalidates the iterator and the signal still needs
            // the participant.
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
    // Equal versions pass: with version 5 held, 4 is dropped, while 5 and 6 replace the entry.
    if (info.version() < found->version)
        return; // an older description than the one held
    // Compared before the entry is overwritten. Other changes, such as a new track, are stored
    // without a signal.
    const bool attributesChanged = found->attributes != participant.attributes;
    *found = participant;
    if (attributesChanged)
        Q_EMIT participantAttributesChanged(participant);
}

// Takes the server's offer for the audio we receive. The tracks are recorded before the offer is
// applied, because onRemoteAudio drops audio whose mid has no track yet.
void MediaRoom::onSubscriberOffer(const QString &sdp, quint32 id, const QHash<QString, QString> &midToTrack)
{
    if (!m_peers)
        return;
    m_peers->offerId = id;
    for (const SdpMedia &media : SdpMedia::parse(sdp)) {
        if (media.kind != u"audio"_qs)
            continue;
        // The server's own map goes first; the track id in the SDP is used only for a mid the map
        // lacks. If both are empty, the mid is not recorded.
        const QString track = midToTrack.value(media.mid, media.trackId);
        if (!track.isEmpty())
            m_midToTrack.insert(media.mid, track);
    }
    QString refusal;
    if (!m_peers->subscriber->setRemoteDescription(u"offer"_qs, sdp, &refusal)) {
        refuseMedia(refusal);
        return;
    }
    // Later candidates go directly to the subscriber, and those that came early are added now.
    m_peers->subscriberRemoteSet = true;
    for (const auto &[mline, candidate] : std::as_const(m_peers->subscriberPending))
        m_peers->subscriber->addRemoteCandidate(mline, candidate);
    m_peers->subscriberPending.clear();
}

// Audio on a mid without a recorded track is dropped.
void MediaRoom::onRemoteAudio(const QString &mid, quint32 ssrc)
{
    const QString track = m_midToTrack.value(mid);
    if (track.isEmpty())
        return;
    // Kept even if no participant lists the track yet, so statistics can be matched;
    // trackSubscribed is emitted only when an owner is found.
    m_trackSsrc.insert(track, ssrc);
    for (const RoomParticipant &participant : std::as_const(m_participants)) {
        if (participant.audioTracks.contains(track)) {
            Q_EMIT trackSubscribed(participant, track);
            return;
        }
    }
}

} // namespace ostrane
