/*
 * Runs the call lifecycle against a fake context and a stub server, and checks that the rings
 * handed over with a placed call stay quiet until that call ends or fails. LifecycleStand builds
 * the services and the registration first, then hands the context to the lifecycle and keeps a
 * plain pointer to it for the checks. The one test places a call, looks at the quiet rings at
 * once, and then either ends the call itself or lets the server's refusal fail it. Teardown closes
 * the lifecycle before the services and the server go away.
 */
#include "calling/audio/Ringer.h"
#include "calling/power/Power.h"
#include "calling/telemetry/CallContexts.h"
#include "calling/telemetry/NetworkWatch.h"
#include "calling/telemetry/QualityStore.h"
#include "coordinator/calls/CallLifecycle.h"
#include "platform/power/PowerState.h"

#include "support/RequestsSettled.h"
#include "support/StubApiServer.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "support/coordinator/CoordinatorFixture.h"
#include "support/coordinator/FakeCallsContext.h"
#include "support/power/StandInLogind.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

/// The call lifecycle alone in a fake context, with the calling services of its own (no media:
/// a call never joins a room), its calls' requests on the stand-in server.
struct LifecycleStand {
    StubApiServer server;
    ManualScheduler scheduler;
    NoMedia media;
    Ringer ringer{scheduler};
    Power power{StandInLogind::clientBus()};
    NetworkWatch network;
    CallContexts contexts;
    PowerState powerState{StandInLogind::clientBus()};
    QTemporaryDir folder;
    // Owned by the lifecycle once the constructor has moved it there, so it must not be used after
    // the lifecycle is reset.
    FakeCallsContext *context = nullptr;
    // Declared last because it is given the services above: they are built before it and destroyed
    // after it.
    std::unique_ptr<coordinator::CallLifecycle> lifecycle;

    LifecycleStand()
    {
        server.start();
        ringer.setFake(true);
        auto fake = std::make_unique<FakeCallsContext>();
        // The pointer has to be taken before the move below, which leaves the unique pointer
        // empty.
        context = fake.get();
        CallingDeviceRecord record;
        record.server = server.baseUrl().toString() + u'/';
        record.id = QUuid::createUuid();
        record.credential = u"device-credential"_qs;
        record.expires_at = u"2031-01-01T00:00:00Z"_qs;
        // The registration is in place before the lifecycle is built, so it never sees this
        // context without a device.
        context->registration = record;
        lifecycle = std::make_unique<coordinator::CallLifecycle>(
            std::move(fake),
            coordinator::CallLifecycle::Services{
                .media = media,
                .ringer = ringer,
                .power = power,
                .network = network,
                .contexts = contexts,
                .powerState = powerState,
                .scheduler = scheduler,
                .qualityStore = std::make_shared<QualityStore>(folder.filePath(u"call-quality"_qs)),
                .reverseDomain = u"test.ostrane"_qs,
                .allowLocalHTTP = true});
    }

    ~LifecycleStand()
    {
        // Close, then destroy, then wait for open requests, all while the server member still
        // exists to answer them.
        lifecycle->close();
        lifecycle.reset();
        QVERIFY(requestsSettled());
    }

    // Gives "gone" for a call that is not in the list, so a missing call fails a comparison with a
    // readable word.
    QString stateOf(const QString &id) const
    {
        const auto found = CallList::find(lifecycle->calls(), id);
        return found ? found->state.kindName() : u"gone"_qs;
    }
};

} // namespace

/// The call lifecycle on its own: the rings a placed call keeps quiet while it lasts.
class TestCallLifecyclePart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takeKeepsItsRingsQuietWhileItLasts_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("ended here") << false;
        QTest::newRow("failed") << true;
    }

    void takeKeepsItsRingsQuietWhileItLasts()
    {
        QFETCH(bool, fails);
        LifecycleStand stand;
        // Both rows get this refusal from the server. They differ in whether the call has already
        // been ended here when it arrives.
        stand.server.route("POST", u"calls"_qs, StubResponse::json(409, QJsonObject{}));
        stand.server.setFallback([](const RecordedRequest &) { return StubResponse::data(QJsonValue::Null); });
        const coordinator::Admission take{coordinator::Admission::Kind::take, u"adm-1"_qs};
        QVERIFY(stand.lifecycle->startOutgoing(
            {.to = u"+15550100"_qs, .party = CallParty{u"Queue"_qs}, .admission = take, .rings = {u"abc-def"_qs}}));
        // The lifecycle picks the id of a placed call itself. Only one call was started, so the
        // first key is that call.
        const QString id = stand.lifecycle->lives().keys().first();
        // The ring was given as "abc-def" and is kept as "ABC-DEF", so look-ups in the quiet rings
        // need the upper-case form.
        QCOMPARE(stand.lifecycle->quietRings().value(id), QSet<QString>{u"ABC-DEF"_qs});
        QCOMPARE(stand.context->reconciled, 1); // what rings is looked at again
        if (!fails)
            stand.lifecycle->endCall(id, CallState::EndedBy::you);
        // In the "failed" row nothing ends the call here, so only the refused request can empty
        // the set.
        QTRY_VERIFY(stand.lifecycle->quietRings().isEmpty());
        QTRY_COMPARE(stand.server.requestsTo("POST", u"calls"_qs).size(), 1);
        if (fails)
            QTRY_COMPARE(stand.stateOf(id), u"failed"_qs);
    }
};

OSTRANE_TEST_MAIN(TestCallLifecyclePart)
#include "tst_CallLifecyclePart.moc"
