// The real app while a storm of offers stands: signed in to the stand-in's busy account with
// calling turned on, on the Phone screen, measured at rest first, then with one call ringing,
// then after the stand-in offered 199 more within 10 s (`storm 199 10`), while all 200 still
// ring. The window must show a few of them as cards and the rest behind "+N more", N being the
// rest, once they have arrived and after the measurement. Reports the app's share of a core
// (all its threads) and its highest resident memory in each stretch. Fails when the offers did
// not arrive where the app shows them, or when the storm costs 2 % of a core or 30 MiB over rest.
//   offer_storm path/to/ostrane path/to/ostrane-stand-in
// Needs what BusyAccountWalk needs (scripts/benchmark.sh provides it). OSTRANE_BENCH_MEASURE:
// seconds each stretch is measured for (default 15).
#include "BusyAccountWalk.h"
#include "CpuTime.h"
#include "ProcessMemory.h"
#include "support/audio/PrivateSoundServer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

using namespace ostrane;
using namespace ostrane::test;

namespace {

constexpr int kOffers = 200;
constexpr int kStormSeconds = 10;
constexpr int kSettleMs = 3000;
constexpr double kCoreBudgetPercent = 2;
constexpr double kMemoryBudgetMiB = 30;

/// The app over one stretch of time: its share of a core and its highest resident memory.
struct Stretch {
    CpuShare cpu;
    long highestKiB = -1;
};

Stretch measure(qint64 pid, int seconds)
{
    Stretch stretch;
    const auto sample = [&stretch, pid] {
        stretch.highestKiB = std::max(stretch.highestKiB, ProcessMemory::of(pid).resident);
    };
    QTimer sampling;
    QObject::connect(&sampling, &QTimer::timeout, sample);
    sampling.start(1000);
    const CpuTime before = CpuTime::of(pid);
    QElapsedTimer clock;
    clock.start();
    waitUntil([] { return false; }, seconds * 1000);
    stretch.cpu = CpuShare::between(before, CpuTime::of(pid), double(clock.nsecsElapsed()) / 1e9);
    sample();
    return stretch;
}

/// Whether the window shows `offers` standing offers as it should: at least one card (its
/// Answer), and "+N more" for exactly the rest. Says what it found.
bool showsOffers(BusyAccountWalk &walk, int offers, const QString &when)
{
    static const QRegularExpression more(QStringLiteral("^\\+(\\d+) more$"));
    const AccessibleTree &controls = walk.controls();
    // A card's texts are not in the tree; its Answer is, once per card.
    const auto cards = [&controls] { return controls.showing(AccessibleTree::exactly(QStringLiteral("Answer"))); };
    const auto rest = [&controls] {
        const QList<AccessibleTree::Element> found = controls.showing(
            [](const AccessibleTree::Element &element) { return more.match(element.name).hasMatch(); });
        if (found.size() > 1)
            return -1;
        return found.isEmpty() ? 0 : more.match(found.constFirst().name).captured(1).toInt();
    };
    qsizetype shown = 0;
    int behind = 0;
    // The last snapshot may still be on its way into the cards when this is first asked.
    const bool right = waitUntil(
        [&] {
            shown = cards().size();
            behind = rest();
            return shown > 0 && shown + behind == offers;
        },
        30000);
    std::printf("offer storm: %s: %lld cards and \"+%d more\"\n", qPrintable(when), qlonglong(shown), behind);
    std::fflush(stdout);
    if (!right) {
        walk.fail(QStringLiteral("%1: the window shows %2 cards and \"+%3 more\", not %4 offers")
                      .arg(when)
                      .arg(shown)
                      .arg(behind)
                      .arg(offers));
    }
    return right;
}

/// Waits for a line of the stand-in after `from` that starts with `start` and ends with `end`;
/// its number, or -1.
qsizetype standInLine(BusyAccountWalk &walk, qsizetype from, const QString &start, const QString &end, int timeoutMs)
{
    qsizetype found = -1;
    waitUntil(
        [&] {
            const QStringList lines = walk.standIn().lines();
            for (qsizetype n = from; n < lines.size() && found < 0; ++n) {
                if (lines.at(n).startsWith(start) && lines.at(n).endsWith(end))
                    found = n;
            }
            return found >= 0;
        },
        timeoutMs);
    return found;
}

void report(const char *what, const Stretch &stretch)
{
    std::printf("offer storm: %-28s %6.2f %% of a core (user %.2f, system %.2f) over %.1f s; highest resident "
                "%.1f MiB\n",
                what, stretch.cpu.total(), stretch.cpu.user, stretch.cpu.system, stretch.cpu.seconds,
                ProcessMemory::mib(stretch.highestKiB));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: offer_storm path/to/ostrane path/to/ostrane-stand-in\n");
        return 2;
    }
    const int seconds = qEnvironmentVariableIntValue("OSTRANE_BENCH_MEASURE") > 0
        ? qEnvironmentVariableIntValue("OSTRANE_BENCH_MEASURE")
        : 15;
    // A desktop's sound server, which the ringer plays on.
    PrivateSoundServer sound;
    if (!sound.isRunning() || sound.addSpeaker(QStringLiteral("storm_speaker"), QStringLiteral("Speaker")) < 0
        || sound.addMicrophone(QStringLiteral("storm_microphone"), QStringLiteral("Microphone")) < 0
        || !sound.setDefaultSpeaker(QStringLiteral("storm_speaker"))
        || !sound.setDefaultMicrophone(QStringLiteral("storm_microphone"))) {
        std::fprintf(stderr, "offer storm: no sound server of its own: %s\n", qPrintable(sound.problem()));
        return 1;
    }
    BusyAccountWalk walk(QStringLiteral("offer storm"), QString::fromLocal8Bit(argv[1]),
                         QString::fromLocal8Bit(argv[2]));
    if (!walk.start({u"PULSE_SERVER="_qs + sound.address()}))
        return 1;
    walk.asked(QStringLiteral("GET calling/options"), 0);
    walk.quiet();
    walk.turnOnCalling();
    if (walk.failed())
        return 1;
    const qint64 pid = walk.app().processId();
    waitUntil([] { return false; }, kSettleMs);
    const Stretch rest = measure(pid, seconds);

    // One ringing offer, as any call rings.
    qsizetype from = walk.standIn().lines().size();
    const QString single = QStringLiteral("+14805559999");
    if (walk.standIn().command({QStringLiteral("call"), single}).value(1) != u"ok")
        walk.fail(QStringLiteral("the stand-in did not offer a call"));
    const qsizetype offered = standInLine(walk, from, QStringLiteral("* offered "), single, 30000);
    walk.asked(QStringLiteral("GET calling/endpoint/calls"), offered);
    if (walk.failed() || !showsOffers(walk, 1, QStringLiteral("one offer")))
        return 1;
    waitUntil([] { return false; }, kSettleMs);
    const Stretch one = measure(pid, seconds);

    // The rest of the storm, and the app's read of the calls after its last.
    from = walk.standIn().lines().size();
    const QStringList answer =
        walk.standIn().command({QStringLiteral("storm"), QString::number(kOffers - 1), QString::number(kStormSeconds)});
    if (answer.value(answer.size() - 1) != u"ok")
        walk.fail(u"the stand-in did not start the storm: "_qs + answer.join(u' '));
    const QString last = QStringLiteral("+1480555%1").arg(kOffers - 2, 4, 10, QChar(u'0'));
    const qsizetype lastOffer =
        walk.failed() ? -1 : standInLine(walk, from, QStringLiteral("* offered "), last, (kStormSeconds + 30) * 1000);
    if (lastOffer < 0)
        walk.fail(QStringLiteral("the stand-in never offered its last call"));
    walk.asked(QStringLiteral("GET calling/endpoint/calls"), lastOffer);
    if (walk.failed() || !showsOffers(walk, kOffers, QStringLiteral("the storm in")))
        return 1;
    waitUntil([] { return false; }, kSettleMs);
    const Stretch storm = measure(pid, seconds);
    if (!showsOffers(walk, kOffers, QStringLiteral("after the measurement")))
        return 1;
    walk.stop();

    report("at rest on Phone:", rest);
    report("one offer ringing:", one);
    report("200 offers standing:", storm);
    const double core = storm.cpu.total() - rest.cpu.total();
    const double memory = ProcessMemory::mib(storm.highestKiB - rest.highestKiB);
    std::printf("offer storm: the offers cost %.2f %% of a core and %.1f MiB over rest (budget %.0f %%, %.0f MiB); "
                "%.2f %% and %.1f MiB over one offer\n",
                core, memory, kCoreBudgetPercent, kMemoryBudgetMiB, storm.cpu.total() - one.cpu.total(),
                ProcessMemory::mib(storm.highestKiB - one.highestKiB));
    if (rest.highestKiB <= 0 || one.highestKiB <= 0 || storm.highestKiB <= 0) {
        std::fprintf(stderr, "offer storm: the app's memory could not be read from /proc\n");
        return 1;
    }
    if (core >= kCoreBudgetPercent || memory >= kMemoryBudgetMiB) {
        std::fprintf(stderr, "offer storm: FAIL: over budget\n");
        return 1;
    }
    return 0;
}
