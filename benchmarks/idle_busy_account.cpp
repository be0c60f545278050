// The real app at rest after a long call history was scrolled to its end: signed in to the
// stand-in's busy account (10,003 calls), the Calls list dragged to its oldest call (every page
// loaded), then Settings opened and the app left alone. Over the next 10 s it may use at most
// 0.2 % of a core (all its threads) and wake its main thread at most 5 times a second, as it
// does when it has only a first page. Fails above either, and when a step did not happen.
//   idle_busy_account path/to/ostrane path/to/ostrane-stand-in
// Needs what BusyAccountWalk needs (scripts/benchmark.sh provides it).
#include "BusyAccountWalk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

using namespace ostrane;
using namespace ostrane::test;

namespace {

constexpr int kSettleMs = 3000;
constexpr int kMeasureMs = 10000;
constexpr double kCoreBudgetPercent = 0.2;
constexpr double kWakeUpBudget = 5;

/// The time the process's threads have run, in nanoseconds (the scheduler's own count).
qint64 ranNs(qint64 pid)
{
    qint64 total = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + u'/' + task + u"/schedstat"_qs);
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').constFirst().toLongLong();
    }
    return total;
}

/// How often the main thread was switched to: each wake-up is one.
qint64 mainThreadSwitches(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/task/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    qint64 switches = 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
            switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return switches;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: idle_busy_account path/to/ostrane path/to/ostrane-stand-in\n");
        return 2;
    }
    BusyAccountWalk walk(QStringLiteral("idle"), QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    if (!walk.start({}))
        return 1;
    walk.asked(QStringLiteral("GET calling/options"), 0);
    walk.quiet();
    walk.scrollCallsToTheEnd();
    walk.visit(QStringLiteral("ctrl+comma"), {}, {QStringLiteral("Settings")}, QStringLiteral("Settings"));
    if (walk.failed())
        return 1;
    // Whatever the visit started (a fade, a toast) ends first.
    waitUntil([] { return false; }, kSettleMs);
    const qint64 pid = walk.app().processId();
    const qint64 ranBefore = ranNs(pid);
    const qint64 switchesBefore = mainThreadSwitches(pid);
    QElapsedTimer clock;
    clock.start();
    waitUntil([] { return false; }, kMeasureMs);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const qint64 ran = ranNs(pid) - ranBefore;
    const qint64 switches = mainThreadSwitches(pid) - switchesBefore;
    const qsizetype requests = walk.standIn().lines().size();
    walk.stop();
    if (ranBefore <= 0 || switchesBefore < 0) {
        std::fprintf(stderr, "idle: the app's threads could not be read from /proc\n");
        return 1;
    }
    const double core = 100.0 * double(ran) / 1e9 / seconds;
    const double wakeUps = double(switches) / seconds;
    std::printf("idle: on Settings after %d calls were scrolled through: %.3f %% of a core, %.1f wake-ups a second "
                "of the main thread over %.1f s (budget %.1f %%, %.0f a second); %lld requests in all\n",
                walk.busy().calls + 3, core, wakeUps, seconds, kCoreBudgetPercent, kWakeUpBudget, qlonglong(requests));
    if (core > kCoreBudgetPercent || wakeUps > kWakeUpBudget) {
        std::fprintf(stderr, "idle: FAIL: the app did not go idle\n");
        return 1;
    }
    return 0;
}
