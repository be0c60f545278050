/*
 * Drives a TenantChannel through its life against a fake realtime service, and in one test through
 * a real AblyRealtime client connected to an UntrustedRealtimeFront. Time comes from a
 * ManualScheduler, so reconnect delays pass only when a test advances the clock. ChannelRig wires
 * the channel's handlers to plain lists; a test starts the channel, lets the latest fake session
 * report states or events, and then compares the lists, the sessions opened and the timers still
 * pending.
 */
#include "calling/realtime/AblyRealtime.h"
#include "foundation/api/APIError.h"
#include "team/channel/TenantChannel.h"

#include "support/QuietPeriod.h"
#include "support/TestRegistry.h"
#include "support/calling/FakeRealtime.h"
#include "support/calling/ManualScheduler.h"
#include "support/calling/UntrustedRealtimeFront.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// A refusal of 0 grants; another value is the HTTP status to fail with. As this is a coroutine,
// the APIError is stored in the task and surfaces where the task is awaited, not at the call.
QCoro::Task<RealtimeAuthorization> channelGrant(int refusal)
{
    if (refusal)
        throw APIError(refusal);
    co_return RealtimeAuthorization{QStringLiteral("rt"), QStringLiteral("private:tenant-t1"), std::nullopt};
}

/// The channel over the fake realtime service, on a manual clock.
struct ChannelRig {
    std::shared_ptr<FakeRealtime> realtime = std::make_shared<FakeRealtime>();
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    // Read again at each authorization through the captured this, so a test can set it after
    // construction, as long as it does so before start.
    int refusal = 0;
    QList<std::pair<bool, bool>> states;
    QList<QStringList> hints;
    QList<QByteArray> deltas;
    // Declared last so that it is destroyed first, while the lists its handlers append to still
    // exist. Those handlers capture this, so a rig must stay at the address where it was built.
    std::unique_ptr<TenantChannel> channel;

    explicit ChannelRig(bool withDeltas = true)
    {
        TenantChannel::Handlers handlers{
            .onState =
                [this](bool attached, bool resumed) {
                    states.append({attached, resumed});
                },
            .onHint = [this](const QStringList &kinds) { hints.append(kinds); },
            .onCallsChanged = {},
        };
        // Without this handler the channel does not subscribe to the calls event at all, which
        // subscribesCallsChanged makes visible.
        if (withDeltas)
            handlers.onCallsChanged = [this](const QByteArray &payload) { deltas.append(payload); };
        channel = std::make_unique<TenantChannel>(
            realtime, [this] { return channelGrant(refusal); }, clock, std::move(handlers));
    }
};

} // namespace

class TestTenantChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportsStatesAndEvents();
    void failuresReconnectByTheTable();
    void refusedGrantStopsForGood_data();
    void refusedGrantStopsForGood();
    void stopCancelsTheReconnect();
    void aRefusedCertificateStopsForGood();
};

void TestTenantChannel::reportsStatesAndEvents()
{
    ChannelRig rig;
    rig.channel->start();
    // Starting a running channel opens no second session.
    rig.channel->start();
    QCOMPARE(rig.realtime->channels().size(), 1);
    QVERIFY(rig.realtime->latest().subscribesCallsChanged());
    QCOMPARE(rig.states.value(0), std::make_pair(false, false)); // connecting, during start
    rig.realtime->latest().reportState(ChannelState::attached, false);
    rig.realtime->latest().reportState(ChannelState::attached, true);
    rig.realtime->latest().sendTenantChanged({QStringLiteral("parking")});
    rig.realtime->latest().sendCallsChanged(QByteArray(R"({"from":1})"));
    // An event without a payload is still delivered, as an empty QByteArray; it is the second
    // entry expected in deltas.
    rig.realtime->latest().sendCallsChanged(std::nullopt);
    rig.realtime->latest().sendCallChanged(QStringLiteral("ignored"));
    QCOMPARE(rig.states.mid(1), (QList<std::pair<bool, bool>>{{true, false}, {true, true}}));
    QCOMPARE(rig.hints, (QList<QStringList>{{QStringLiteral("parking")}}));
    QCOMPARE(rig.deltas, (QList<QByteArray>{R"({"from":1})", QByteArray()}));
    rig.channel->stop();
    // A repeated stop reports nothing: one state from start, two from the attachments and one from
    // the first stop make the 4 expected below.
    rig.channel->stop();
    QCOMPARE(rig.states.last(), std::make_pair(false, false));
    QCOMPARE(rig.states.size(), 4);
    QVERIFY(rig.realtime->latest().isClosed());
    ChannelRig without(false);
    without.channel->start();
    QVERIFY(!without.realtime->latest().subscribesCallsChanged());
}

void TestTenantChannel::failuresReconnectByTheTable()
{
    ChannelRig rig;
    rig.channel->start();
    QList<double> delays;
    for (int i = 0; i < 7; ++i) {
        // Fetched anew in each round, because advancing the clock opens another session and
        // latest() then means that one.
        auto &session = rig.realtime->latest();
        session.reportState(ChannelState::failed);
        QVERIFY(session.isClosed());
        delays.append(rig.clock->pendingDelays().value(0));
        rig.clock->advance(delays.last());
        // Round 0 begins with one session and ends with two, hence i + 2.
        QCOMPARE(rig.realtime->channels().size(), i + 2);
    }
    // Each failure in a row moves one step along the table, and the last step of 30 s repeats.
    QCOMPARE(delays, (QList<double>{1, 2, 4, 8, 15, 30, 30}));
    // An attachment starts the table again; a late event of a closed session is dropped.
    rig.realtime->latest().reportState(ChannelState::attached);
    rig.realtime->latest().reportState(ChannelState::failed);
    QCOMPARE(rig.clock->pendingDelays().value(0), 1.0);
    rig.realtime->channels().first()->sendTenantChanged({QStringLiteral("late")});
    QVERIFY(rig.hints.isEmpty());
}

void TestTenantChannel::refusedGrantStopsForGood_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("stops");
    QTest::newRow("401") << 401 << true;
    QTest::newRow("403") << 403 << true;
    QTest::newRow("408") << 408 << false;
    QTest::newRow("429") << 429 << false;
    QTest::newRow("503") << 503 << false;
}

void TestTenantChannel::refusedGrantStopsForGood()
{
    QFETCH(int, status);
    QFETCH(bool, stops);
    ChannelRig rig;
    rig.refusal = status;
    rig.channel->start();
    QTRY_COMPARE(rig.realtime->latest().failures().size(), 1);
    QCOMPARE(rig.channel->isStopped(), stops);
    // Longer than the longest reconnect delay of 30 s, so a channel that still meant to retry has
    // to open a session here. isStopped is read before this step: the first failure alone decides.
    rig.clock->advance(120);
    if (stops) {
        QCOMPARE(rig.realtime->channels().size(), 1);
        QCOMPARE(rig.states.last(), std::make_pair(false, false));
    } else {
        QVERIFY(rig.realtime->channels().size() > 1);
    }
}

void TestTenantChannel::stopCancelsTheReconnect()
{
    ChannelRig rig;
    rig.channel->start();
    rig.realtime->latest().reportState(ChannelState::failed);
    QCOMPARE(rig.clock->pendingCount(), 1);
    rig.channel->stop();
    QCOMPARE(rig.clock->pendingCount(), 0);
    // The clock passes the cancelled 1 s delay, and the count of sessions stays at one.
    rig.clock->advance(60);
    QCOMPARE(rig.realtime->channels().size(), 1);
}

// The realtime service answers with a certificate nobody vouches for: no later attempt can do
// better, so the service hears one attempt however long the app runs, and the hub is told the
// channel is down (it reads the account on its own timers instead).
void TestTenantChannel::aRefusedCertificateStopsForGood()
{
    // The front and the state list are declared before the channel, so both outlive it and the
    // handler that refers to them.
    UntrustedRealtimeFront front;
    QVERIFY(front.listen());
    // One clock serves the connection and the channel, so the pendingCount at the end covers the
    // timers of both.
    auto clock = std::make_shared<ManualScheduler>();
    QList<std::pair<bool, bool>> states;
    TenantChannel channel(std::make_shared<AblyRealtime>(front.options(), clock), [] { return channelGrant(0); }, clock,
                          {.onState =
                               [&states](bool attached, bool resumed) {
                                   states.append({attached, resumed});
                               },
                           .onHint = {},
                           .onCallsChanged = {}});
    channel.start();

    // The handshake runs over a real connection, so this waits on the event loop and not on the
    // manual clock.
    QTRY_VERIFY(channel.isStopped());
    QCOMPARE(front.handshakes(), 1);
    QCOMPARE(states.last(), std::make_pair(false, false));
    // Ten minutes of the channel's and the connection's clock, and the event loop to run what
    // they started.
    for (int minute = 0; minute < 10; ++minute) {
        clock->advance(60);
        test::quietPeriod(50);
    }
    QCOMPARE(front.handshakes(), 1);
    QCOMPARE(clock->pendingCount(), 0);
}

OSTRANE_TEST_MAIN(TestTenantChannel)
#include "tst_TenantChannel.moc"
