#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <memory>

namespace ostrane {

class AppUpdate;
class KeychainStore;
class MicrophoneAccess;
class NetworkPathMonitor;
class QualityStore;
class ServiceStatus;
class SyncScheduler;
class WallClock;

/// What the coordinator uses of the desktop and the application besides the media adapter
/// and the realtime client. Empty members get the application's own (tests give theirs).
struct CoordinatorServices {
    /// Where the calling-device item lives (the desktop's Secret Service in the app); required.
    std::shared_ptr<KeychainStore> keychain;
    /// The maker's namespace of keychain services.
    QString reverseDomain = QStringLiteral("app.ostrane");
    /// Every timer of the coordinator and its loops (a MainScheduler when empty).
    std::shared_ptr<SyncScheduler> scheduler;
    /// The login manager's and the power daemon's bus.
    QDBusConnection systemBus = QDBusConnection::systemBus();
    /// The network monitors of the network watch (the desktop's when empty).
    std::function<std::unique_ptr<NetworkPathMonitor>()> networkMonitors;
    /// The microphone permission (the desktop's when empty).
    std::shared_ptr<MicrophoneAccess> microphoneAccess;
    /// The quality reports kept until delivered (the application data folder's when empty).
    std::shared_ptr<QualityStore> qualityStore;
    /// The shared update verdict (AppUpdate::shared() when none).
    AppUpdate *appUpdate = nullptr;
    /// The server's service notice, which a failed call shows (ServiceStatus::shared() when none).
    ServiceStatus *serviceStatus = nullptr;
    /// Plain HTTP to a loopback server for the registration's own requests; never in the app.
    bool allowLocalHTTP = false;
    /// The wall clock of the offers' phases and the decline mark (the system's when none).
    const WallClock *clock = nullptr;
};

} // namespace ostrane
