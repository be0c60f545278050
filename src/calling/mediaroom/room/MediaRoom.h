#pragma once

#include "calling/media/AudioRoute.h"
#include "calling/media/MediaRoomError.h"
#include "calling/mediaroom/peer/WebRtcPeer.h"
#include "calling/mediaroom/room/RoomParticipant.h"
#include "calling/telemetry/StatsReport.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace ostrane {

class SignalConnection;
namespace media::wire {
class SignalResponse;
class JoinResponse;
class ParticipantInfo;
} // namespace media::wire

/// Our client of one media room: joins with the room's address and token over the signalling
/// channel, publishes the microphone on the publisher connection, plays what it subscribes to on
/// the subscriber connection, and reports the room's events as signals. A lost connection, or
/// a pipeline that stopped carrying audio (the sound server lost, a device gone), is rejoined in
/// full (reconnectStarted … reconnectCompleted) with streams built afresh. Main thread.
class MediaRoom : public QObject
{
    Q_OBJECT
public:
    enum class ConnectionState { disconnected, connecting, connected, reconnecting };
    Q_ENUM(ConnectionState)
    enum class Quality { unknown, lost, poor, good, excellent };
    Q_ENUM(Quality)

    explicit MediaRoom(AudioRoute route, QObject *parent = nullptr);
    ~MediaRoom() override;

    /// Joins; finishes once the subscriber connection is up. Throws MediaRoomError.
    QCoro::Task<> connect(QUrl url, QString token);
    /// Publishes the microphone at the first enabling; disabling mutes it (still published).
    QCoro::Task<> setMicrophoneEnabled(bool enabled);
    /// Sends a keypad event to the room's SIP side on the reliable data channel.
    QCoro::Task<> publishDtmf(quint32 code, QString digit);
    QCoro::Task<> setSubscribed(QString trackSid, bool subscribed);
    /// Leaves the room; disconnected() follows without an error.
    QCoro::Task<> disconnect();

    /// Points capture and playback at other devices, for the streams made from now on (running
    /// ones keep theirs until the room rejoins).
    void setRoute(AudioRoute route);
    /// Asked before every rejoin attempt for the devices its streams open (a chosen device
    /// unplugged since gives way to the default); none keeps the route.
    void setRejoinRoute(std::function<std::optional<AudioRoute>()> route) { m_rejoinRoute = std::move(route); }
    const AudioRoute &route() const { return m_route; }

    ConnectionState connectionState() const { return m_state; }
    QList<RoomParticipant> remoteParticipants() const { return m_participants; }
    QString localSid() const { return m_localSid; }
    std::optional<QString> microphoneTrack() const { return m_micTrack; }
    bool microphoneEnabled() const { return m_micEnabled; }

    /// Turns periodic statistics of a track on or off: the microphone track or a subscribed one.
    void setStatisticsEnabled(const QString &trackSid, bool enabled);
    bool statisticsEnabled(const QString &trackSid) const { return m_statsTracks.contains(trackSid); }
    /// How often statistics are reported (about once a second); tests shorten it.
    void setStatisticsInterval(std::chrono::milliseconds interval) { m_statsTimer.setInterval(interval); }

    /// Delays between rejoin attempts, milliseconds; tests shorten them. They also bound the
    /// rejoins of a call whose audio fails again soon after each.
    void setReconnectDelays(QList<int> delays) { m_reconnectDelays = std::move(delays); }
    /// The sound server's devices changed, or the server came or went: a room waiting for the
    /// server (soundSystemLost) joins again.
    void soundSystemChanged();

Q_SIGNALS:
    void connectionStateChanged(ostrane::MediaRoom::ConnectionState state);
    void participantConnected(const ostrane::RoomParticipant &participant);
    void participantAttributesChanged(const ostrane::RoomParticipant &participant);
    void participantDisconnected(const ostrane::RoomParticipant &participant);
    void trackSubscribed(const ostrane::RoomParticipant &participant, const QString &trackSid);
    void connectionQualityChanged(const QString &participantSid, ostrane::MediaRoom::Quality quality);
    /// A rejoin began; it goes on for at most `seconds` before the room is given up.
    void reconnectStarted(double seconds);
    void reconnectCompleted();
    /// The sound server cannot be reached: rather than rejoining again and again, the room
    /// keeps the call as it is (or, when it had to leave, stays out) and joins again once
    /// soundSystemChanged() says the server may be back, or at the latest after a minute.
    void soundSystemLost();
    /// The room is gone: a server's leave, a failed rejoin (with the error), or our own leave.
    void disconnected(const std::optional<ostrane::MediaRoomError> &error);
    /// A level element in the playback chain measured the received audio (RMS, dBFS).
    void remoteAudioLevel(double rmsDb);
    /// Fresh statistics of a track whose statistics are on: W3C entries of that track's stream,
    /// its codec and the network path in use.
    void statisticsUpdated(const QString &trackSid, const ostrane::StatsReport &report);

    // internal hand-offs awaited by the coroutines
    void joinAnswered();
    void trackPublishedInternal();
    void publisherAnswered();
    void soundSystemMayBeBack();

private:
    struct Peers;
    void setState(ConnectionState state);
    void onResponse(const media::wire::SignalResponse &response);
    void onJoin(const media::wire::JoinResponse &join);
    void onParticipantInfo(const media::wire::ParticipantInfo &info);
    void onSubscriberOffer(const QString &sdp, quint32 id, const QHash<QString, QString> &midToTrack);
    void onRemoteAudio(const QString &mid, quint32 ssrc);
    void onSignalLost(const QString &why);
    /// The server's certificate was refused: no attempt can get further.
    void onUntrusted();
    void onPeerState(WebRtcPeer::State state);
    void onPipelineFailed(const QString &why);
    void onServerLeave(int reason, int action);
    /// Ends the call (or the join) with a media failure: the server sent what cannot be used.
    void refuseMedia(const QString &why);
    void makePeers(const media::wire::JoinResponse &join);
    void dropConnection();
    void endWith(const std::optional<MediaRoomError> &error);
    QCoro::Task<> publishMicrophone();
    /// Sends a publisher offer once the one before it is answered.
    QCoro::Task<> offerPublisher();
    /// Rejoins from the attempt `first` of m_reconnectDelays on; after the last, ends with the
    /// last attempt's failure (`cause` when none was made).
    QCoro::Task<> rejoin(qsizetype first, MediaRoomError cause);
    /// Keeps the joined room without sound until the sound server may be back, then rejoins.
    QCoro::Task<> awaitSoundServer();
    QCoro::Task<> joinOnce();
    QString captureDescription() const;
    QString playbackDescription() const;
    void requestStatistics();
    void onStatistics(bool publisher, const QVariantMap &raw);

    AudioRoute m_route;
    QUrl m_url;
    QString m_token;
    ConnectionState m_state = ConnectionState::disconnected;
    QPointer<SignalConnection> m_signal;
    std::unique_ptr<Peers> m_peers;
    std::optional<MediaRoomError> m_joinError;
    QString m_localSid;
    QString m_localIdentity;
    QList<RoomParticipant> m_participants;
    QHash<QString, QString> m_midToTrack; // subscriber mid → track sid
    QHash<QString, quint32> m_trackSsrc; // subscribed track sid → ssrc
    std::optional<QString> m_micTrack;
    QHash<QString, QString> m_published; // cid → track sid, as the server took them
    bool m_micEnabled = false;
    bool m_micWanted = false;
    quint32 m_dtmfSequence = 0;
    /// Keypad packets not sent yet, oldest first.
    QList<QByteArray> m_pendingDtmf;
    bool m_rejoining = false;
    std::function<std::optional<AudioRoute>()> m_rejoinRoute;
    /// Where a rejoin for a pipeline failure starts while m_settling runs: after the last
    /// rejoin's attempt.
    qsizetype m_nextAttempt = 0;
    QDeadlineTimer m_settling;
    QSet<QString> m_statsTracks;
    QTimer m_statsTimer;
    QList<int> m_reconnectDelays{0, 300, 1200, 2700, 4800, 7000, 7000, 7000, 7000, 7000};
    std::chrono::milliseconds m_rejoinWindow = std::chrono::minutes(1); // a rejoin's longest run
    /// The last pipeline failure said the sound server is not there.
    bool m_soundGone = false;
    bool m_waitingForSound = false;
    QTimer m_rejoinDeadline;
};

} // namespace ostrane
