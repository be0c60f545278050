#include "calling/media/LiveKitMedia.h"

#include "calling/audio/AudioDeviceManager.h"
#include "calling/media/MediaRoomEngine.h"
#include "calling/media/MediaRoomError.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <utility>

Q_LOGGING_CATEGORY(lcMedia, "ostrane.calling.media")

namespace ostrane {

LiveKitMedia::LiveKitMedia(EngineSource engine, AudioRoute route, AudioDeviceManager *devices, QObject *parent)
    : QObject(parent)
    , m_engineSource(std::move(engine))
    , m_route(std::move(route))
    , m_devices(devices)
{
}

AudioDevices LiveKitMedia::audioDevices()
{
    return AudioDeviceManager::shared().snapshot();
}

void LiveKitMedia::switchEngineOn()
{
    // The engine is GStreamer with the capture and playback elements of the sound server.
    if (!m_engine)
        m_engine = &m_engineSource();
    if (!m_engine->canPlay(m_route))
        throw MediaRoomError(MediaRoomError::Kind::mediaFailure, u"The audio engine could not start."_qs);
    m_engineOn = true;
    if (m_devices)
        m_deviceObserver =
            connect(m_devices, &AudioDeviceManager::devicesChanged, this, &LiveKitMedia::announceDevicesChanged);
}

void LiveKitMedia::switchEngineOff()
{
    m_engineOn = false;
    disconnect(m_deviceObserver);
}

void LiveKitMedia::forget(const QUuid &key)
{
    m_deviceEvents.remove(key);
    if (--m_sessions == 0)
        switchEngineOff();
}

void LiveKitMedia::announceDevicesChanged()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            for (const MediaEvents &events : std::as_const(m_deviceEvents)) {
                if (events.devicesChanged)
                    events.devicesChanged();
            }
        },
        Qt::QueuedConnection);
}

bool LiveKitMedia::selectDevice(AudioDeviceKind kind, const std::optional<QString> &uid)
{
    if (!m_devices)
        return !uid;
    if (!uid) {
        m_devices->setCurrent(kind, AudioDeviceManager::defaultDevice());
        return true;
    }
    const QList<AudioDeviceManager::Entry> entries = m_devices->devices(kind);
    const auto match = std::find_if(entries.cbegin(), entries.cend(), [&](const AudioDeviceManager::Entry &entry) {
        return !entry.isDefault && entry.id == *uid;
    });
    if (match == entries.cend())
        return false;
    m_devices->setCurrent(kind, *match);
    return true;
}

AudioRoute LiveKitMedia::routeFor(const std::optional<QString> &input, const std::optional<QString> &output,
                                  MissingDevices &missing, const std::function<void(AudioDeviceKind)> &report)
{
    AudioRoute route = m_route;
    if (!m_devices) {
        route.input = input ? input : route.input;
        route.output = output ? output : route.output;
        return route;
    }
    // The chosen devices become the engine's current ones before the room opens its streams;
    // one that is not plugged in leaves the call on the system's default.
    MissingDevices now;
    m_devices->applyDevices(input, output, [&now](AudioDeviceKind kind) {
        (kind == AudioDeviceKind::input ? now.input : now.output) = true;
    });
    const MissingDevices before = std::exchange(missing, now);
    if (report && now.input && !before.input)
        report(AudioDeviceKind::input);
    if (report && now.output && !before.output)
        report(AudioDeviceKind::output);
    route.input = m_devices->currentDeviceName(AudioDeviceKind::input);
    route.output = m_devices->currentDeviceName(AudioDeviceKind::output);
    return route;
}

QCoro::Task<std::shared_ptr<MediaSession>>
LiveKitMedia::join(QString url, QString token, std::optional<QString> sipIdentity, MediaEvents events,
                   std::optional<QString> input, std::optional<QString> output, CancellationToken cancellation)
{
    cancellation.throwIfCancelled();
    if (m_sessions == 0)
        switchEngineOn();
    ++m_sessions;
    const QUuid key = QUuid::createUuid();
    m_deviceEvents.insert(key, events);

    const auto missing = std::make_shared<MissingDevices>();
    const AudioRoute route = routeFor(input, output, *missing, events.deviceMissing);
    QPointer adapter(this);
    std::shared_ptr<RoomSession> session =
        m_engine->openSession(route, std::move(sipIdentity), std::move(events), [adapter, key] {
            if (adapter)
                adapter->forget(key);
        });
    // The room hears of the sound server's changes before the call does: one waiting for the
    // server joins again once it is back with devices to open.
    MediaEvents &announced = m_deviceEvents[key];
    announced.devicesChanged = [adapter, weak = std::weak_ptr<RoomSession>(session), call = announced.devicesChanged] {
        const auto room = weak.lock();
        if (room && adapter && adapter->m_devices
            && !adapter->m_devices->audioDeviceList(AudioDeviceKind::output).isEmpty())
            room->soundDevicesChanged();
        if (call)
            call();
    };
    // A rejoin opens the devices as chosen at its time: one unplugged since the join (its streams
    // failed) gives way to the default, and the call hears of it as at the join.
    session->setRejoinRoute([adapter, input, output,
                             missing](const std::function<void(AudioDeviceKind)> &report) -> std::optional<AudioRoute> {
        if (!adapter)
            return std::nullopt;
        return adapter->routeFor(input, output, *missing, report);
    });

    // Until connecting ends, cancelling the join closes the session and leaves the room.
    const auto connecting = std::make_shared<bool>(true);
    std::weak_ptr<RoomSession> weak = session;
    cancellation.onCancel([weak, connecting] {
        const auto s = weak.lock();
        if (s && *connecting) {
            // Queued to the main thread, where the session lives.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weak] {
                    if (const auto locked = weak.lock(); locked && locked->close())
                        locked->disconnect();
                },
                Qt::QueuedConnection);
        }
    });
    try {
        co_await session->connectRoom(url, token, cancellation);
    } catch (...) {
        *connecting = false;
        // Cancelling closed the session and left the room: that, not the room's end, is why.
        if (cancellation.isCancelled())
            throw CancelledError();
        throw;
    }
    *connecting = false;
    if (cancellation.isCancelled()) {
        if (session->close())
            session->disconnect();
        throw CancelledError();
    }
    if (session->closed())
        throw MediaRoomError(MediaRoomError::Kind::invalidState, u"The call has ended."_qs);
    co_return session;
}

} // namespace ostrane
