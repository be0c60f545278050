// Memory of the real app binary signed in to a busy account: the stand-in provider program
// serves its seed grown at run time (`ostrane-stand-in serve --busy`: 10,000 calls paged as the
// API pages them, 2,000 contacts, 500 threads of texts, a Team of 200, voicemail), a session
// saved in the desktop's Secret Service is restored against it, and every section is visited
// in turn with the keyboard as a person would, the call history scrolled to its last call by its
// scroll bar. Resident memory (VmRSS) and the proportional set (Pss) are read once each section
// has loaded and the stand-in has gone quiet, and again after the sections are left for a while.
// Fails when a section did not load its data (a request missing, the last call not on screen).
// Budget: at most 150 MiB resident.
//   memory_busy_account path/to/ostrane path/to/ostrane-stand-in
// Needs what BusyAccountWalk needs (scripts/benchmark.sh provides it). OSTRANE_BENCH_LEAVE:
// seconds the sections are left for (default 30).
#include "BusyAccountWalk.h"
#include "ProcessMemory.h"
#include "support/app/DisplayDriver.h"

#include <QGuiApplication>

#include <cstdio>

using namespace ostrane;
using namespace ostrane::test;

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: memory_busy_account path/to/ostrane path/to/ostrane-stand-in\n");
        return 2;
    }
    const int leaveSeconds = qEnvironmentVariableIntValue("OSTRANE_BENCH_LEAVE") > 0
        ? qEnvironmentVariableIntValue("OSTRANE_BENCH_LEAVE")
        : 30;
    BusyAccountWalk walk(QStringLiteral("memory"), QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    if (!walk.start({}))
        return 1;
    const BusyAccount &busy = walk.busy();
    QList<std::pair<QString, ProcessMemory>> figures;
    const auto measure = [&](const QString &when) {
        if (!walk.failed())
            figures.append({when, ProcessMemory::of(walk.app().processId())});
    };

    const QString tenant = QStringLiteral("tenants/t-harbour/");
    // Phone, where the window opens.
    walk.asked(QStringLiteral("GET calling/options"), 0);
    walk.quiet();
    measure(QStringLiteral("signed in (Phone)"));

    // Calls: every page of the history, down to the oldest call.
    const qint64 scrolledMs = walk.scrollCallsToTheEnd();
    measure(QStringLiteral("Calls, %1 calls loaded").arg(busy.calls + 3));

    // Contacts, Messages (three threads opened), Voicemail, Team, Settings.
    walk.visit(QStringLiteral("ctrl+3"), u"GET "_qs + tenant + u"contacts"_qs,
               names(busy.contacts, [](int n) { return BusyAccount::contactName(n); }), QStringLiteral("a contact"));
    measure(QStringLiteral("Contacts, %1").arg(busy.contacts));

    walk.visit(QStringLiteral("ctrl+4"), u"GET "_qs + tenant + u"messaging/conversations?"_qs,
               {BusyAccount::threadName(0)}, QStringLiteral("the thread list"));
    for (int n = 0; n < 3 && !walk.failed(); ++n) {
        const AccessibleTree::Element row = walk.shows({BusyAccount::threadName(n)}, QStringLiteral("a thread"));
        const qsizetype before = walk.standIn().lines().size();
        if (!walk.failed() && !DisplayDriver::click(walk.window(), row.extents.center().x(), row.extents.center().y()))
            walk.fail(QStringLiteral("could not click a thread"));
        walk.asked(u"GET "_qs + tenant + u"messaging/conversations/th-b-%1"_qs.arg(n), before);
        walk.quiet();
    }
    measure(QStringLiteral("Messages, %1 threads, 3 opened").arg(busy.threads));

    walk.visit(QStringLiteral("ctrl+5"), u"GET "_qs + tenant + u"voicemail-messages"_qs,
               names(busy.voicemails, [](int n) { return BusyAccount::voicemailCaller(n); }),
               QStringLiteral("a voicemail message"));
    measure(QStringLiteral("Voicemail, %1").arg(busy.voicemails));

    walk.visit(QStringLiteral("ctrl+6"), QStringLiteral("GET extension-directory"),
               names(busy.team, [](int n) { return BusyAccount::teamName(n); }), QStringLiteral("a team member"));
    measure(QStringLiteral("Team, %1").arg(busy.team));

    walk.visit(QStringLiteral("ctrl+comma"), {}, {}, {});
    measure(QStringLiteral("Settings"));

    // Back to Phone, and the other sections left alone for a while.
    walk.press(QStringLiteral("ctrl+1"));
    walk.quiet();
    measure(QStringLiteral("back on Phone"));
    if (!walk.failed())
        waitUntil([] { return false; }, leaveSeconds * 1000);
    measure(QStringLiteral("Phone, the others left for %1 s").arg(leaveSeconds));

    const bool failed = walk.failed();
    walk.stop();
    if (failed)
        return 1;

    long peak = 0;
    for (const auto &[when, memory] : figures) {
        std::printf("memory: %-38s resident %6.1f MiB  Pss %6.1f MiB  anonymous %6.1f MiB\n", qPrintable(when),
                    ProcessMemory::mib(memory.resident), ProcessMemory::mib(memory.proportional),
                    ProcessMemory::mib(memory.anonymous));
        peak = std::max(peak, memory.resident);
    }
    std::printf("memory: highest resident %.1f MiB (budget 150 MiB); the call history took %lld ms to scroll through "
                "in %d drags\n",
                ProcessMemory::mib(peak), qlonglong(scrolledMs), walk.drags());
    return 0;
}
