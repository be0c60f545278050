/*
 * Checks how a network watch turns path reports into a connection kind, and what becomes of
 * reports around a stop. Fixture gives the watch a factory of fake monitors; a test calls report
 * on one, the watch receives pathChanged, updates its kind and calls the change handler. The watch
 * owns its monitors and lets them go through the event loop, so tests hold only guarded pointers.
 * The last test uses the default monitor instead.
 */
#include "calling/telemetry/NetworkWatch.h"
#include "platform/network/NetworkPathMonitor.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

namespace {

/// A monitor the test drives: it reports what the test tells it to.
class FakePathMonitor final : public NetworkPathMonitor
{
public:
    // The counter lives outside the monitor, so a test can still read it after the monitor has
    // been deleted.
    explicit FakePathMonitor(int *cancels)
        : m_cancels(cancels)
    {
    }
    void start() override { ++starts; }
    void cancel() override { ++*m_cancels; }
    void report(const NetworkPath &path) { Q_EMIT pathChanged(path); }
    int starts = 0;

private:
    int *m_cancels;
};

struct Fixture {
    int cancels = 0;
    // QPointer turns null when its object is deleted, which is how tests see that the watch has
    // let a monitor go.
    QList<QPointer<FakePathMonitor>> monitors;
    QList<std::optional<QString>> changes;
    // Declared after the members its callbacks use, so it is destroyed first and its teardown can
    // still count a cancel. The factory captures this, so a Fixture must stay where it was made.
    NetworkWatch watch{[this] {
        auto monitor = std::make_unique<FakePathMonitor>(&cancels);
        monitors.append(monitor.get());
        return monitor;
    }};
    Fixture()
    {
        watch.setOnChange([this](const std::optional<QString> &kind) { changes.append(kind); });
    }
};

const NetworkPath wifi{.satisfied = true, .wifi = true};
const NetworkPath cellular{.satisfied = true, .cellular = true};

} // namespace

class TestNetworkWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathKind_data();
    void pathKind();
    void reportsEveryPath();
    void startTwiceKeepsFirstMonitor();
    void lateReportAfterStopIsDropped();
    void stopFromTheHandler();
    void desktopMonitorStartsAndStops();
};

void TestNetworkWatch::pathKind_data()
{
    QTest::addColumn<NetworkPath>("path");
    QTest::addColumn<std::optional<QString>>("kind");
    // An unsatisfied path has no kind, whatever interfaces it lists. Otherwise wifi and cellular
    // each win over ethernet, and a usable path with none of the three is "other".
    QTest::newRow("unusable") << NetworkPath{.satisfied = false, .wifi = true} << std::optional<QString>();
    QTest::newRow("wifi and ethernet") << NetworkPath{.satisfied = true, .wifi = true, .ethernet = true}
                                       << std::optional(u"wifi"_qs);
    QTest::newRow("cellular and ethernet")
        << NetworkPath{.satisfied = true, .cellular = true, .ethernet = true} << std::optional(u"cellular"_qs);
    QTest::newRow("ethernet") << NetworkPath{.satisfied = true, .ethernet = true} << std::optional(u"ethernet"_qs);
    QTest::newRow("loopback or other only") << NetworkPath{.satisfied = true} << std::optional(u"other"_qs);
}

void TestNetworkWatch::pathKind()
{
    QFETCH(NetworkPath, path);
    QFETCH(std::optional<QString>, kind);
    QCOMPARE(NetworkWatch::pathKind(path), kind);
}

void TestNetworkWatch::reportsEveryPath()
{
    Fixture f;
    QCOMPARE(f.watch.kind(), std::nullopt);
    f.watch.start();
    QCOMPARE(f.monitors.size(), 1);
    QCOMPARE(f.monitors.first()->starts, 1);
    QCOMPARE(f.watch.kind(), std::nullopt); // until the first report
    f.monitors.first()->report(wifi);
    // The same path again must reach the handler again: the watch does not filter repeats. The
    // default path after it is unsatisfied and is reported as no kind.
    f.monitors.first()->report(wifi);
    f.monitors.first()->report(NetworkPath{});
    QCOMPARE(f.changes, (QList<std::optional<QString>>{u"wifi"_qs, u"wifi"_qs, std::nullopt}));
    f.monitors.first()->report(cellular);
    QCOMPARE(f.watch.kind(), u"cellular"_qs);
}

void TestNetworkWatch::startTwiceKeepsFirstMonitor()
{
    Fixture f;
    f.watch.start();
    // The second start must not ask the factory for another monitor while the first is running.
    f.watch.start();
    QCOMPARE(f.monitors.size(), 1);
    QVERIFY(f.watch.isRunning());
}

void TestNetworkWatch::lateReportAfterStopIsDropped()
{
    Fixture f;
    f.watch.start();
    f.monitors.first()->report(wifi);
    f.watch.stop();
    QCOMPARE(f.cancels, 1);
    QCOMPARE(f.watch.kind(), std::nullopt);
    QVERIFY(f.monitors.first()); // still alive until the event loop runs
    f.monitors.first()->report(cellular);
    // Still only the wifi report: neither the stop nor the late report calls the handler.
    QCOMPARE(f.changes.size(), 1);
    QCOMPARE(f.watch.kind(), std::nullopt);

    f.watch.start(); // a new monitor; the old one's reports stay dropped
    QCOMPARE(f.monitors.size(), 2);
    f.monitors.last()->report(cellular);
    QCOMPARE(f.watch.kind(), u"cellular"_qs);
    QTRY_VERIFY(!f.monitors.first());
}

void TestNetworkWatch::stopFromTheHandler()
{
    Fixture f;
    // The handler stops the watch while the monitor is still emitting its signal. Deleting the
    // monitor right there would destroy the sender in mid-call, so it may only go once the event
    // loop runs.
    f.watch.setOnChange([&f](const std::optional<QString> &) { f.watch.stop(); });
    f.watch.start();
    f.monitors.first()->report(wifi);
    QVERIFY(!f.watch.isRunning());
    QTRY_VERIFY(!f.monitors.first());
}

void TestNetworkWatch::desktopMonitorStartsAndStops()
{
    // Whatever this machine offers (a network manager, or nothing): no crash, clean stop.
    NetworkWatch watch;
    watch.start();
    QVERIFY(watch.isRunning());
    QCoreApplication::processEvents();
    watch.stop();
    QVERIFY(!watch.isRunning());
    QCOMPARE(watch.kind(), std::nullopt);
}

OSTRANE_TEST_MAIN(TestNetworkWatch)
#include "tst_NetworkWatch.moc"
