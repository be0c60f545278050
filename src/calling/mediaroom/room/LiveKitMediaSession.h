#pragma once

#include "calling/media/MediaEvents.h"
#include "calling/media/MediaRoomEngine.h"
#include "calling/mediaroom/room/MediaRoom.h"
#include "calling/telemetry/QualityAccumulator.h"
#include "foundation/core/CancellationToken.h"

#include <QObject>

#include <functional>
#include <memory>

namespace ostrane {

/// One call's media room: joins it, publishes the microphone, follows the SIP participant's
/// status, audio and departure, and keeps the call's quality figures. Hold and resume act on
/// every far side the room holds. Opened by GstRoomEngine for LiveKitMedia::join; driven by the
/// coordinator; main thread.
class LiveKitMediaSession final : public QObject,
                                  public RoomSession,
                                  public std::enable_shared_from_this<LiveKitMediaSession>
{
    Q_OBJECT
public:
    LiveKitMediaSession(AudioRoute route, std::optional<QString> sipIdentity, MediaEvents events,
                        std::function<void()> onClose);
    ~LiveKitMediaSession() override;

    bool closed() const override { return m_closed; }
    QCoro::Task<> setMuted(bool muted) override;
    QCoro::Task<> sendDigit(QString digit) override;
    QCoro::Task<> hold() override;
    QCoro::Task<> resume(bool muted) override;
    bool close() override;
    void disconnect() override;
    std::optional<CallQuality> qualityReport() override;

    QCoro::Task<> connectRoom(QString url, QString token, CancellationToken cancellation) override;
    void setRejoinRoute(RejoinRoute route) override;
    void soundDevicesChanged() override;

    bool joined() const { return m_joined; }
    bool held() const { return m_held; }
    MediaRoom &room() { return *m_room; }
    const QualityAccumulator &accumulator() const { return m_accumulator; }
    QStringList measured() const { return m_measured; }
    /// The keypad code of a digit: its place in "0123456789*#"; ValidationError otherwise.
    static quint32 keypadDigitCode(const QString &digit);

private:
    void check(const CancellationToken &cancellation) const;
    bool countsAsSip(const RoomParticipant &participant) const;
    std::optional<RoomParticipant> sipParticipant() const;
    void reportSipStatus();
    void measure(const QString &track);
    QCoro::Task<> setMicrophone(bool enabled);
    /// Switches the microphone and measures its track again, or throws when the call is over.
    QCoro::Task<> switchMicrophone(bool enabled);
    /// The audio tracks of every remote participant, SIP or not.
    QStringList remoteAudioTracks() const;
    QCoro::Task<> setRemoteAudioSubscribed(bool subscribed);
    QCoro::Task<> runDisconnects(std::shared_ptr<LiveKitMediaSession> keep);

    void onSipChanged(const RoomParticipant &participant);
    void onParticipantLeft(const RoomParticipant &participant);
    void onTrackSubscribed(const RoomParticipant &participant, const QString &track);
    void onQuality(const QString &participantSid, MediaRoom::Quality quality);
    void onReconnectStarted(double seconds);
    void onReconnectCompleted();
    void onSoundSystemLost();
    void onDisconnected(const std::optional<MediaRoomError> &error);
    void onStatistics(const QString &track, const StatsReport &report);

    std::unique_ptr<MediaRoom> m_room;
    std::optional<QString> m_sipIdentity;
    std::optional<MediaEvents> m_events;
    std::function<void()> m_onClose;
    std::optional<QString> m_reported;
    bool m_joined = false;
    bool m_closed = false;
    bool m_held = false;
    int m_pendingDisconnects = 0;
    bool m_disconnecting = false;
    QualityAccumulator m_accumulator;
    QStringList m_measured;
};

} // namespace ostrane
