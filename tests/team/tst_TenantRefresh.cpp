/*
 * Checks when TenantRefresh reads each resource: on demand, on hints, by polling, and after
 * failures. RefreshRig gives it a manual clock and reads that hang on a ReadGate, so a test
 * decides both when time passes and how each read ends. A test demands resources, calls start,
 * ends held reads with settle and advances the clock, then compares the recorded start times and
 * stale reports. A read that is not settled stays in flight, which is how the tests reach the
 * cases where stop, refreshNow or a release falls into a running read.
 */
#include "foundation/api/APIError.h"
#include "foundation/core/Errors.h"
#include "team/refresh/TenantDemand.h"
#include "team/refresh/TenantRefresh.h"

#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <QCoro/QCoroSignal>

#include <memory>

using namespace ostrane;
using namespace ostrane::test;

namespace {

/// Holds one read back until the test settles it.
class ReadGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // Only wakes the waiting read; the result travels separately through the shared outcome.
    void settled();
};

/// How a held read ends: 0 success, -1 a network failure, else an APIError of that status.
QCoro::Task<> gatedRead(QPointer<ReadGate> gate, std::shared_ptr<int> outcome)
{
    // The coroutine runs up to this point as soon as it is called, so the signal is already
    // awaited when the caller gets its task back. The QPointer does not own the gate, so the held
    // list and then settle have to keep it alive.
    co_await qCoro(gate.data(), &ReadGate::settled);
    // The outcome is looked at only after the signal, so settle can choose it as late as the
    // moment it ends the read.
    if (*outcome == -1)
        throw NetworkError(QNetworkReply::ConnectionRefusedError, QStringLiteral("refused"));
    if (*outcome != 0)
        throw APIError(*outcome);
}

/// A scheduler on a manual clock, whose reads wait for the test.
struct RefreshRig {
    // Declared before refresh, whose time source holds a bare pointer to this clock; members are
    // destroyed in reverse order, so the clock is still there when refresh goes.
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    // Refresh gets a function that reads this field on each call, so a test can change it after
    // the rig is built.
    double jitter = 0;
    TenantRefresh refresh{clock, [c = clock.get()] { return c->now(); }, [this] { return jitter; }};
    /// Per resource, the start times of its reads.
    QHash<TenantResource, QList<double>> starts;
    // Reads in flight, oldest first, each with its gate and the outcome it will end with.
    QList<std::pair<std::shared_ptr<ReadGate>, std::shared_ptr<int>>> held;
    QList<std::pair<TenantResource, bool>> staleReports;

    RefreshRig()
    {
        // Phones is left without a read on purpose: the tests use it as the slot that can be
        // demanded but has nothing to call.
        for (const TenantResource r : kTenantResources) {
            if (r == TenantResource::phones)
                continue;
            // A plain lambda that returns the coroutine's task, not a coroutine itself, so its
            // captures need not outlive the call.
            refresh.setRead(r, [this, r] {
                starts[r].append(clock->now());
                auto gate = std::make_shared<ReadGate>();
                auto outcome = std::make_shared<int>(0);
                // Must come before the append below, which moves the gate away and would leave
                // nothing to pass here.
                auto task = gatedRead(gate.get(), outcome);
                held.append({std::move(gate), outcome});
                return task;
            });
        }
        refresh.setOnStale([this](TenantResource r, bool stale) { staleReports.append({r, stale}); });
    }

    ~RefreshRig()
    {
        // Every held read ends, so no coroutine is left waiting.
        refresh.stop();
        while (!held.isEmpty())
            settle();
    }

    /// Ends the oldest held read.
    void settle(int outcome = 0)
    {
        // A failure here leaves only settle, not the calling test, but it keeps takeFirst from
        // running on an empty list.
        QVERIFY(!held.isEmpty());
        // The local gate keeps the object alive through the signal and the event processing below,
        // after the list has let go of it.
        auto [gate, result] = held.takeFirst();
        *result = outcome;
        Q_EMIT gate->settled();
        // The awaiting read resumes through a queued call.
        QCoreApplication::processEvents();
    }
    // Counts reads begun, including those still held.
    int reads(TenantResource r) const { return int(starts.value(r).size()); }
};

} // namespace

class TestTenantRefresh : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demandsStartAndStopReading();
    void hintsWaitForTheFollowUp();
    void hintKindsMarkTheirResources_data();
    void hintKindsMarkTheirResources();
    void failuresRetryByTheTable();
    void refusalsStopUntilTheNextStart_data();
    void refusalsStopUntilTheNextStart();
    void pollingFollowsTheChannel_data();
    void pollingFollowsTheChannel();
    void staleAfterFifteenSecondsOfFailures();
    void stopDuringAReadReadsAgainAfterStart();
    void refreshNowDuringAReadFollowsAtOnce();
    void releaseDuringAReadSchedulesNothing();
};

void TestTenantRefresh::demandsStartAndStopReading()
{
    RefreshRig rig;
    // Before start, a demand reads nothing; start reads every demanded resource at once.
    rig.refresh.demand(TenantResource::parking);
    QCOMPARE(rig.reads(TenantResource::parking), 0);
    rig.refresh.start();
    QCOMPARE(rig.reads(TenantResource::parking), 1);
    rig.settle();
    // The first demand after start reads at once; a second demand changes nothing.
    {
        // A TenantDemand demands in its constructor and releases when its scope ends, so the
        // closing brace below drops both demands on calls.
        TenantDemand strip(&rig.refresh, {TenantResource::calls});
        QCOMPARE(rig.reads(TenantResource::calls), 1);
        TenantDemand again(&rig.refresh, {TenantResource::calls});
        QCOMPARE(rig.reads(TenantResource::calls), 1);
        rig.settle();
        QCOMPARE(rig.refresh.demandCount(TenantResource::calls), 2);
    }
    // The last release cancels the polling: no further read of calls, however long.
    QCOMPARE(rig.refresh.demandCount(TenantResource::calls), 0);
    // Parking is still demanded and goes on polling; only calls has lost its demand.
    rig.clock->advance(60);
    QCOMPARE(rig.reads(TenantResource::calls), 1);
    // A slot without a read (phones) is never read.
    rig.refresh.demand(TenantResource::phones);
    rig.clock->advance(120);
    QVERIFY(!rig.refresh.isReading(TenantResource::phones));
}

void TestTenantRefresh::hintsWaitForTheFollowUp()
{
    RefreshRig rig;
    // While attached, parking is polled every 30 s, not every 2 s, so the reads counted here come
    // from the hints alone.
    rig.refresh.setAttached(true, false);
    rig.refresh.demand(TenantResource::parking);
    rig.refresh.start();
    rig.settle(); // read at 0
    rig.clock->advance(3);
    // More than 1.8 s after the last start: at once.
    rig.refresh.hint({QStringLiteral("parking")});
    QCOMPARE(rig.starts[TenantResource::parking], (QList<double>{0, 3}));
    rig.settle();
    // A burst of hints within the follow-up costs one read, 1.8 s after the previous start.
    rig.clock->advance(1);
    rig.refresh.hint({QStringLiteral("parking")});
    rig.clock->advance(0.5);
    rig.refresh.hint({QStringLiteral("parking"), QStringLiteral("parking")});
    // The clock now stands at 4.79 s: 3 + 1 + 0.5 + 0.29. The follow-up is due at 3 + 1.8 = 4.8 s.
    rig.clock->advance(0.29);
    QCOMPARE(rig.reads(TenantResource::parking), 2);
    rig.clock->advance(0.01);
    QCOMPARE(rig.reads(TenantResource::parking), 3);
    // The start time is a sum of fractions that doubles cannot hold exactly, hence the tolerance.
    QVERIFY(qAbs(rig.starts[TenantResource::parking].last() - 4.8) < 1e-9);
}

void TestTenantRefresh::hintKindsMarkTheirResources_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QList<TenantResource>>("reread");
    using R = TenantResource;
    QTest::newRow("extensions") << QStringList{QStringLiteral("extensions")} << QList<R>{R::directory, R::ownLines};
    // A calls hint does not reread the calls resource itself.
    QTest::newRow("calls marks only queues") << QStringList{QStringLiteral("calls")} << QList<R>{R::queues};
    QTest::newRow("agents") << QStringList{QStringLiteral("agents")} << QList<R>{R::queues, R::ownAgent};
    // Kinds are matched with their case, so "Parking" is as unknown as a word that names nothing.
    QTest::newRow("messages and unknown kinds")
        << QStringList{QStringLiteral("messages"), QStringLiteral("Parking")} << QList<R>{};
    QTest::newRow("empty") << QStringList{} << QList<R>{};
}

void TestTenantRefresh::hintKindsMarkTheirResources()
{
    QFETCH(QStringList, kinds);
    QFETCH(QList<TenantResource>, reread);
    RefreshRig rig;
    rig.refresh.setAttached(true, false);
    for (const TenantResource r : kTenantResources)
        rig.refresh.demand(r);
    rig.refresh.start();
    // The first reads must all have ended, or a hint would meet a running read instead of an idle
    // resource.
    while (!rig.held.isEmpty())
        rig.settle();
    // Long enough to be past the 1.8 s follow-up, so a hinted read starts at once, and short
    // enough that no attached poll falls due.
    rig.clock->advance(10);
    rig.refresh.hint(kinds);
    for (const TenantResource r : kTenantResources) {
        // Having no read, phones would count 0 and match neither expected number.
        if (r == TenantResource::phones)
            continue;
        QCOMPARE(rig.reads(r), reread.contains(r) ? 2 : 1);
    }
}

void TestTenantRefresh::failuresRetryByTheTable()
{
    RefreshRig rig;
    rig.refresh.demand(TenantResource::calls);
    rig.refresh.start();
    const QList<double> delays{2, 5, 10, 30, 30};
    for (qsizetype i = 0; i < delays.size(); ++i) {
        // Alternates network failures with 503 answers: both kinds move along the same table.
        rig.settle(i % 2 ? 503 : -1);
        rig.clock->advance(delays[i] - 0.01);
        QCOMPARE(rig.reads(TenantResource::calls), int(i) + 1);
        rig.clock->advance(0.01);
        QCOMPARE(rig.reads(TenantResource::calls), int(i) + 2);
    }
    // A success starts the table again.
    rig.settle(0);
    // After the success the ordinary detached poll of calls comes 5 s later and is read 7. Its
    // failure is retried after 2 s, not 30, which gives read 8.
    rig.clock->advance(5);
    rig.settle(-1);
    rig.clock->advance(2);
    QCOMPARE(rig.reads(TenantResource::calls), 8);
}

void TestTenantRefresh::refusalsStopUntilTheNextStart_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("refused");
    QTest::newRow("400") << 400 << true;
    QTest::newRow("404") << 404 << true;
    QTest::newRow("408") << 408 << false;
    QTest::newRow("429") << 429 << false;
    QTest::newRow("500") << 500 << false;
    QTest::newRow("network") << -1 << false;
}

void TestTenantRefresh::refusalsStopUntilTheNextStart()
{
    QFETCH(int, status);
    QFETCH(bool, refused);
    RefreshRig rig;
    rig.refresh.demand(TenantResource::queues);
    rig.refresh.start();
    // Client errors such as 400 and 404 refuse the resource, while 408, 429, 500 and network
    // failures leave it open to retries.
    rig.settle(status);
    // Even an explicit refresh does not read a refused resource.
    rig.refresh.refreshNow(TenantResource::queues);
    rig.clock->advance(60);
    QCOMPARE(rig.refresh.isRefused(TenantResource::queues), refused);
    // Compares two booleans: a refused resource has exactly its first read, and one that is not
    // refused has more.
    QCOMPARE(rig.reads(TenantResource::queues) == 1, refused);
    rig.refresh.stop();
    // A retried resource may still have a read in flight; it is ended before the counts are
    // cleared, so that the 1 below belongs to the new start alone.
    while (!rig.held.isEmpty())
        rig.settle();
    rig.starts.clear();
    rig.refresh.start();
    QCOMPARE(rig.reads(TenantResource::queues), 1);
}

void TestTenantRefresh::pollingFollowsTheChannel_data()
{
    QTest::addColumn<TenantResource>("resource");
    QTest::addColumn<bool>("attached");
    QTest::addColumn<bool>("queuesShown");
    QTest::addColumn<double>("jitter");
    QTest::addColumn<double>("period");
    using R = TenantResource;
    QTest::newRow("parking, detached") << R::parking << false << true << 0.0 << 2.0;
    QTest::newRow("parking, attached") << R::parking << true << true << 0.0 << 30.0;
    // Both rows with jitter fit period × (1 - 0.1 × jitter): 5 × 0.95 = 4.75 here and 30 × 0.91 =
    // 27.3 in the next row. Jitter thus shortens the wait.
    QTest::newRow("calls, detached, jitter") << R::calls << false << true << 0.5 << 4.75;
    QTest::newRow("own agent, attached, jitter") << R::ownAgent << true << true << 0.9 << 27.3;
    QTest::newRow("queues shown, detached") << R::queues << false << true << 0.0 << 5.0;
    // The watching function makes the difference: queues that are not shown wait 60 s instead of 5
    // s, even while detached.
    QTest::newRow("queues not shown, detached") << R::queues << false << false << 0.0 << 60.0;
}

void TestTenantRefresh::pollingFollowsTheChannel()
{
    QFETCH(TenantResource, resource);
    QFETCH(bool, attached);
    QFETCH(bool, queuesShown);
    QFETCH(double, jitter);
    QFETCH(double, period);
    RefreshRig rig;
    rig.jitter = jitter;
    rig.refresh.setWatching([queuesShown] { return queuesShown; });
    rig.refresh.setAttached(attached, true);
    rig.refresh.demand(resource);
    rig.refresh.start();
    // Each read is settled at the instant it started, then the clock stops 1 ms short of the
    // period to show that the next read is not early.
    for (int i = 0; i < 3; ++i) {
        rig.settle();
        rig.clock->advance(period - 0.001);
        QCOMPARE(rig.reads(resource), i + 1);
        rig.clock->advance(0.001);
        QCOMPARE(rig.reads(resource), i + 2);
    }
}

void TestTenantRefresh::staleAfterFifteenSecondsOfFailures()
{
    RefreshRig rig;
    rig.refresh.demand(TenantResource::directory);
    rig.refresh.start();
    // Failing reads at 0, 2 and 7 s: stale from 15 s on, reported once.
    rig.settle(500);
    rig.clock->advance(2);
    rig.settle(500);
    rig.clock->advance(5);
    rig.settle(500);
    // The clock is at 2 + 5 + 7.5 = 14.5 s, half a second before the limit.
    rig.clock->advance(7.5);
    QVERIFY(!rig.refresh.isStale(TenantResource::directory));
    QVERIFY(rig.staleReports.isEmpty());
    rig.clock->advance(0.5);
    QVERIFY(rig.refresh.isStale(TenantResource::directory));
    QCOMPARE(rig.staleReports, (QList<std::pair<TenantResource, bool>>{{TenantResource::directory, true}}));
    // The retry at 17 s succeeds: withdrawn.
    rig.clock->advance(2);
    rig.settle(0);
    QCOMPARE(rig.staleReports.last(), std::make_pair(TenantResource::directory, false));
    QCOMPARE(rig.staleReports.size(), 2);
    // Failures for 7 s, then a success: nothing is reported.
    rig.clock->advance(5);
    rig.settle(500);
    rig.clock->advance(2);
    rig.settle(500);
    rig.clock->advance(5);
    rig.settle(0);
    // The clock reaches 39 s, past 15 s counted from the last success at 17 s or from the first
    // new failure at 22 s. The success at 29 s has to have ended the count.
    rig.clock->advance(10);
    QCOMPARE(rig.staleReports.size(), 2);
}

void TestTenantRefresh::stopDuringAReadReadsAgainAfterStart()
{
    RefreshRig rig;
    rig.refresh.demand(TenantResource::calls);
    rig.refresh.start();
    QVERIFY(rig.refresh.isReading(TenantResource::calls));
    rig.refresh.stop();
    // The dropped read's answer changes nothing; the next start reads at once.
    rig.settle(0);
    QVERIFY(!rig.refresh.isReading(TenantResource::calls));
    // Well beyond the detached polling period of calls, so a timer that survived stop would show
    // up as a second read.
    rig.clock->advance(20);
    QCOMPARE(rig.reads(TenantResource::calls), 1);
    rig.refresh.start();
    QCOMPARE(rig.reads(TenantResource::calls), 2);
    QVERIFY(rig.staleReports.isEmpty());
}

void TestTenantRefresh::refreshNowDuringAReadFollowsAtOnce()
{
    RefreshRig rig;
    rig.refresh.setAttached(true, true);
    rig.refresh.demand(TenantResource::queues);
    rig.refresh.start();
    rig.clock->advance(1);
    rig.refresh.refreshNow(TenantResource::queues);
    // A refresh asked for during a read does not start a second one beside it; it is remembered
    // until the running read ends.
    QCOMPARE(rig.reads(TenantResource::queues), 1);
    rig.clock->advance(1);
    // The remembered refresh beats the retry table: the next read starts at 2 s, although the
    // failure alone would have waited until 4 s.
    rig.settle(500);
    QCOMPARE(rig.starts[TenantResource::queues], (QList<double>{0, 2}));
}

void TestTenantRefresh::releaseDuringAReadSchedulesNothing()
{
    RefreshRig rig;
    rig.refresh.start();
    {
        // The demand ends with this block while its read is still held.
        TenantDemand team(&rig.refresh, {TenantResource::directory});
    }
    rig.settle(0);
    rig.clock->advance(120);
    QCOMPARE(rig.reads(TenantResource::directory), 1);
    // Neither a poll nor any other timer may remain once nobody demands the resource.
    QCOMPARE(rig.clock->pendingCount(), 0);
}

OSTRANE_TEST_MAIN(TestTenantRefresh)
#include "tst_TenantRefresh.moc"
