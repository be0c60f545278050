#pragma once

#include "calling/audio/Ringer.h"
#include "calling/conference/ConferenceRoom.h"
#include "calling/device/CallingDeviceKeychain.h"
#include "calling/endpoint/MobileCall.h"
#include "calling/media/MediaAdapter.h"
#include "calling/power/Power.h"
#include "calling/sync/IncomingSync.h"
#include "calling/telemetry/CallContexts.h"
#include "calling/telemetry/NetworkWatch.h"
#include "calling/telemetry/QualityStore.h"
#include "calling/timing/SyncScheduler.h"
#include "coordinator/MacCallCoordinator.h"
#include "coordinator/control/CallControl.h"
#include "coordinator/offers/IncomingOffers.h"
#include "coordinator/registration/Registration.h"
#include "foundation/session/QuorvelSession.h"
#include "ui/toasts/MacToasts.h"

#include "foundation/api/AppUpdate.h"
#include "support/calling/FakeRealtime.h"
#include "support/calling/ManualScheduler.h"
#include "support/coordinator/FakeMicrophone.h"
#include "support/power/StandInLogind.h"
#include "support/session/SessionFixture.h"

#include <QSettings>
#include <QTemporaryDir>

namespace ostrane::test {

/// A media adapter for coordinators whose tests make no call: every join fails.
class NoMedia : public MediaAdapter
{
public:
    QCoro::Task<std::shared_ptr<MediaSession>> join(QString, QString, std::optional<QString>, MediaEvents,
                                                    std::optional<QString>, std::optional<QString>,
                                                    CancellationToken) override
    {
        throw ValidationError(QStringLiteral("No media in this test."));
        co_return std::shared_ptr<MediaSession>();
    }
};

/// A coordinator on a session of its own (SessionFixture: the stand-in server over loopback
/// HTTP, a memory keychain shared by the session and the calling-device item, a manual clock),
/// with the fake realtime client, a manual scheduler, the test's microphone permission, its own
/// update verdict and quality folder, and the private bus as the login manager's bus.
struct CoordinatorFixture {
    SessionFixture fixture;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeMicrophone> microphone = std::make_shared<FakeMicrophone>();
    QTemporaryDir folder;
    AppUpdate update{
        std::nullopt,
        std::make_unique<QSettings>(folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat)};
    FakeRealtime *realtime = nullptr;
    std::unique_ptr<MacCallCoordinator> coordinator;

    static constexpr auto kNamespace = "test.ostrane";

    explicit CoordinatorFixture(bool fakes = false, std::unique_ptr<MediaAdapter> media = std::make_unique<NoMedia>())
    {
        auto fakeRealtime = std::make_unique<FakeRealtime>();
        realtime = fakeRealtime.get();
        MacCallCoordinator::Services services{
            .keychain = fixture.keychain,
            .reverseDomain = QString::fromLatin1(kNamespace),
            .scheduler = scheduler,
            .systemBus = StandInLogind::clientBus(),
            .networkMonitors = {},
            .microphoneAccess = microphone,
            .qualityStore = std::make_shared<QualityStore>(folder.filePath(QStringLiteral("call-quality"))),
            .appUpdate = &update,
            .allowLocalHTTP = true,
            .clock = &fixture.clock,
        };
        coordinator =
            std::make_unique<MacCallCoordinator>(std::move(media), std::move(fakeRealtime), fakes, std::move(services));
    }

    ~CoordinatorFixture()
    {
        // Requests nobody awaits (background removals, sweeps) finish before the server goes.
        coordinator.reset();
        QVERIFY(requestsSettled());
    }

    StubApiServer &server() { return fixture.server; }
    QuorvelSession &session() const { return *fixture.session; }
};

} // namespace ostrane::test
