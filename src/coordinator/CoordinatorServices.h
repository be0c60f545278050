#pragma once

#include "calling/telemetry/NetworkWatch.h"
#include "calling/telemetry/QualityStore.h"
#include "calling/timing/SyncScheduler.h"
#include "foundation/api/AppUpdate.h"
#include "foundation/core/WallClock.h"
#include "foundation/keychain/KeychainStore.h"
#include "platform/microphone/MicrophoneAccess.h"

#include <QDBusConnection>
#include <QString>

#include <memory>

namespace ostrane {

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
    NetworkWatch::MonitorFactory networkMonitors;
    /// The microphone permission (the desktop's when empty).
    std::shared_ptr<MicrophoneAccess> microphoneAccess;
    /// The quality reports kept until delivered (the application data folder's when empty).
    std::shared_ptr<QualityStore> qualityStore;
    /// The shared update verdict (AppUpdate::shared() when none).
    AppUpdate *appUpdate = nullptr;
    /// Plain HTTP to a loopback server for the registration's own requests; never in the app.
    bool allowLocalHTTP = false;
    /// The wall clock of the offers' phases and the decline mark (the system's when none).
    const WallClock *clock = nullptr;
};

} // namespace ostrane
