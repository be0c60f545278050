#include "calling/mediaroom/room/MediaRoom.h"

#include "calling/media/SignalWait.h"
#include "calling/mediaroom/elements/SoundServerStream.h"

#include "calling/mediaroom/room/MediaRoomPeers.h"
#include "calling/mediaroom/room/RoomFailures.h"
#include "calling/mediaroom/room/RoomLogging.h"
#include "calling/mediaroom/signal/SignalConnection.h"
#include "foundation/core/Detach.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <utility>

using namespace std::chrono_literals;

namespace ostrane {

namespace {

/// A pipeline that fails this soon after a rejoin fails again rather than anew: the rejoins go
/// on down the delays instead of starting over.
constexpr auto audioSettles = 10s;
/// A room waiting for the sound server tries it again this long after the last word of it.
constexpr auto soundRecheck = 60s;

} // namespace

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
        m_joinError = room::connectionLost();
        Q_EMIT joinAnswered();
        return;
    }
    if (m_state != ConnectionState::connected)
        return;
    detach(rejoin(0, room::connectionLost()));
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
        m_joinError = m_soundGone ? MediaRoomError::soundServerUnreachable() : room::audioFailed();
        return;
    }
    if (m_state != ConnectionState::connected || m_waitingForSound)
        return;
    if (soundGone) {
        // Every rejoin would fail the same way until the server is back.
        detach(awaitSoundServer());
        return;
    }
    // A rejoin builds every stream afresh with the devices as chosen now. A pipeline that fails
    // again soon after goes on down the delays: a device that fails at every join ends the call.
    const qsizetype first = m_settling.hasExpired() ? 0 : m_nextAttempt;
    if (first >= m_reconnectDelays.size()) {
        if (m_signal)
            m_signal->leave();
        endWith(room::audioFailed());
        return;
    }
    detach(rejoin(first, room::audioFailed()));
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
            cause = error.kind() == MediaRoomError::Kind::mediaFailure || soundGone ? error : room::connectionLost();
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
