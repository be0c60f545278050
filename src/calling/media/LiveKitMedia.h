#pragma once

#include "calling/audio/AudioDevices.h"
#include "calling/media/AudioRoute.h"
#include "calling/media/MediaAdapter.h"

#include <QMap>
#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace ostrane {

class AudioDeviceManager;
class MediaRoomEngine;

/// The media adapter of the whole run: joins each call's room as a session of the media-room
/// engine, keeps the audio engine on while any session is open, and tells every open call about
/// device changes. Created once by the application; main thread.

class LiveKitMedia final : public QObject, public MediaAdapter
{
    Q_OBJECT
public:
    /// Gives the media-room engine, or throws MediaRoomError (that join fails). Asked at the first
    /// join, and again at the next one after a failure; the app loads the engine's module then.
    using EngineSource = std::function<MediaRoomEngine &()>;

    /// route: the capture and playback elements every call uses (the sound server's by default).
    /// devices: the engine's devices (the app passes the shared manager); without one, calls
    /// open the route's devices and hear of no device changes.
    explicit LiveKitMedia(EngineSource engine, AudioRoute route = {}, AudioDeviceManager *devices = nullptr,
                          QObject *parent = nullptr);

    /// What the device controls show: the sound server's lists and the devices calls use now.
    static AudioDevices audioDevices();

    QCoro::Task<std::shared_ptr<MediaSession>> join(QString url, QString token, std::optional<QString> sipIdentity,
                                                    MediaEvents events, std::optional<QString> input,
                                                    std::optional<QString> output,
                                                    CancellationToken cancellation = {}) override;
    bool selectDevice(AudioDeviceKind kind, const std::optional<QString> &uid) override;

    int sessions() const { return m_sessions; }
    qsizetype deviceEventCount() const { return m_deviceEvents.size(); }
    bool engineOn() const { return m_engineOn; }
    /// The device observer's handler: every open call hears of the change.
    void announceDevicesChanged();

private:
    /// Which chosen devices were found missing, each reported once while it stays away.
    struct MissingDevices {
        bool input = false;
        bool output = false;
    };

    /// The route with the chosen devices made the engine's current ones, as they are now: one
    /// that is not there gives way to the default and reaches `report` when it was not missing
    /// before.
    AudioRoute routeFor(const std::optional<QString> &input, const std::optional<QString> &output,
                        MissingDevices &missing, const std::function<void(AudioDeviceKind)> &report);
    void switchEngineOn();
    void switchEngineOff();
    void forget(const QUuid &key);

    EngineSource m_engineSource;
    MediaRoomEngine *m_engine = nullptr;
    AudioRoute m_route;
    AudioDeviceManager *m_devices = nullptr;
    QMetaObject::Connection m_deviceObserver;
    int m_sessions = 0;
    QMap<QUuid, MediaEvents> m_deviceEvents;
    bool m_engineOn = false;
};

} // namespace ostrane
