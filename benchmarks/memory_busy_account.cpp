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
// Needs an X display with xdotool, a session bus with an accessibility bus, and a Secret Service
// (scripts/benchmark.sh provides them). OSTRANE_BENCH_LEAVE: seconds the sections are left for
// (default 30).
#include "foundation/keychain/KeychainStore.h"
#include "foundation/session/SessionStorage.h"
#include "platform/keychain/SecretServiceKeychain.h"
#include "support/Await.h"
#include "support/app/AccessibleTree.h"
#include "support/app/AppProcess.h"
#include "support/app/DisplayDriver.h"
#include "support/app/StandInProcess.h"
#include "support/standin/BusyAccount.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>

#include <cstdio>
#include <functional>

using namespace ostrane;
using namespace ostrane::test;

namespace {

constexpr int kCallsPageSize = 50;

/// What the kernel counts for a process, in KiB.
struct Memory {
    long resident = -1; ///< VmRSS
    long proportional = -1; ///< Pss: shared pages split among the processes sharing them
    long anonymous = -1; ///< RssAnon: the heaps and stacks
};

long fieldKiB(const QByteArray &text, const QByteArray &name)
{
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').constFirst().toLong();
    }
    return -1;
}

Memory memoryOf(qint64 pid)
{
    Memory memory;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        const QByteArray text = status.readAll();
        memory.resident = fieldKiB(text, "VmRSS:");
        memory.anonymous = fieldKiB(text, "RssAnon:");
    }
    if (rollup.open(QIODevice::ReadOnly))
        memory.proportional = fieldKiB(rollup.readAll(), "Pss:");
    return memory;
}

double mib(long kib)
{
    return double(kib) / 1024.0;
}

/// Runs the event loop until `done` holds or `timeoutMs` have passed, asleep until each next
/// event (the processes' output, the display's, the deadline's own timer) rather than spinning.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    while (!done()) {
        if (!deadline.isActive())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

/// The walk, failing loudly at the first step that did not happen.
class Walk
{
public:
    Walk(StandInProcess &standIn, AppProcess &app)
        : m_standIn(standIn)
        , m_app(app)
    {
    }

    bool failed() const { return m_failed; }
    /// Drags of the call list's scroll bar.
    int drags() const { return m_drags; }
    quint64 window = 0;
    std::unique_ptr<AccessibleTree> controls;

    void fail(const QString &why)
    {
        if (m_failed)
            return;
        m_failed = true;
        std::fprintf(
            stderr, "memory: %s\nthe stand-in saw (last 40 lines):\n%s\nthe app said:\n%s\n", qPrintable(why),
            qPrintable(m_standIn.lines().mid(std::max<qsizetype>(0, m_standIn.lines().size() - 40)).join(u'\n')),
            qPrintable(m_app.log().right(4000)));
    }

    /// Waits until the stand-in has answered nothing for `quietMs`.
    void quiet(int quietMs = 1500)
    {
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            const qsizetype seen = m_standIn.lines().size();
            if (!waitUntil([&] { return m_standIn.lines().size() != seen; }, quietMs))
                return;
        }
        fail(QStringLiteral("the app kept asking the stand-in for a minute"));
    }

    void press(const QString &keys)
    {
        if (m_failed)
            return;
        if (!DisplayDriver::focus(window) || !DisplayDriver::key(keys.split(u' ')))
            fail(QStringLiteral("could not press %1").arg(keys));
    }

    /// Waits for a request of the app whose line starts with `prefix`, after line `from`.
    void asked(const QString &prefix, qsizetype from)
    {
        if (!m_failed && m_standIn.waitForLine(prefix, 30000, from) < 0)
            fail(QStringLiteral("the app never asked for %1").arg(prefix));
    }

    /// Waits until the window shows a control whose name contains one of `names`.
    AccessibleTree::Element shows(const QStringList &names, const QString &what)
    {
        if (m_failed)
            return {};
        const QSet<QString> wanted(names.cbegin(), names.cend());
        AccessibleTree::Element found = controls->waitFor(
            [&wanted](const AccessibleTree::Element &element) {
                for (const QString &name : wanted) {
                    if (element.name.contains(name))
                        return true;
                }
                return false;
            },
            30000);
        if (found.extents.isEmpty())
            fail(QStringLiteral("%1 never showed").arg(what));
        return found;
    }

    /// The highest page of the call history the Calls screen asked for. Reads only the lines
    /// added since it last looked: it is asked in a tight loop while thousands of lines pile up.
    int lastCallsPage()
    {
        const QStringList lines = m_standIn.lines();
        for (; m_linesRead < lines.size(); ++m_linesRead) {
            const QString &line = lines.at(m_linesRead);
            if (!line.startsWith(u"GET call-history?"))
                continue;
            const QUrlQuery query(line.section(u'?', 1));
            if (query.queryItemValue(QStringLiteral("limit")).toInt() == kCallsPageSize)
                m_lastCallsPage = std::max(m_lastCallsPage, query.queryItemValue(QStringLiteral("page")).toInt());
        }
        return m_lastCallsPage;
    }

    /// Drags the call list's scroll bar to its end until the app has asked for every page: each
    /// time the last row shows, the next page is asked for. The next drag waits until the app
    /// has taken the page in (its log says so): a drag while the page is on its way would show
    /// no new row.
    void scrollCallsToTheEnd(int pages, const AccessibleTree::Element &row)
    {
        const int x = row.extents.right() - 3;
        const QPoint from(x, row.extents.top() + 60);
        const QPoint beyond(x, row.extents.top() + 5000);
        int tries = 0;
        while (!m_failed && lastCallsPage() < pages) {
            const int before = lastCallsPage();
            const qsizetype logged = m_app.log().size();
            ++m_drags;
            if (!DisplayDriver::drag(window, from, beyond)) {
                fail(QStringLiteral("could not drag the call list's scroll bar"));
                return;
            }
            if (!waitUntil([&] { return lastCallsPage() != before; }, 3000)) {
                if (++tries >= 10)
                    fail(QStringLiteral("the call list stopped asking for pages at page %1 of %2")
                             .arg(before)
                             .arg(pages));
                continue;
            }
            tries = 0;
            if (!m_app.waitForLog(QStringLiteral("page %1 of").arg(lastCallsPage()), 30000, logged))
                fail(QStringLiteral("the app never took page %1 in").arg(lastCallsPage()));
        }
        // The last page's rows, below the ones on show.
        quiet();
        if (!m_failed && !DisplayDriver::drag(window, from, beyond))
            fail(QStringLiteral("could not drag the call list's scroll bar"));
    }

private:
    StandInProcess &m_standIn;
    AppProcess &m_app;
    bool m_failed = false;
    qsizetype m_linesRead = 0;
    int m_lastCallsPage = 0;
    int m_drags = 0;
};

QStringList names(int count, const std::function<QString(int)> &name)
{
    QStringList list;
    for (int n = 0; n < count; ++n)
        list << name(n);
    return list;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: memory_busy_account path/to/ostrane path/to/ostrane-stand-in\n");
        return 2;
    }
    if (!DisplayDriver::available()) {
        std::fprintf(stderr, "memory: needs an X display with xdotool\n");
        return 1;
    }
    const int leaveSeconds = qEnvironmentVariableIntValue("OSTRANE_BENCH_LEAVE") > 0
        ? qEnvironmentVariableIntValue("OSTRANE_BENCH_LEAVE")
        : 30;
    const BusyAccount busy;

    StandInProcess standIn(QString::fromLocal8Bit(argv[2]));
    if (!standIn.start({QStringLiteral("--busy")})) {
        std::fprintf(stderr, "memory: the stand-in did not start:\n%s\n", qPrintable(standIn.output()));
        return 1;
    }
    QJsonObject bundle = standIn.bundle();
    const QString api = bundle.value(u"APIBaseURL").toString();
    // A namespace of this run's own, so its keychain item is nobody else's.
    const QString ns = u"bench.ostrane.busy-"_qs + QUuid::createUuid().toString(QUuid::Id128);
    bundle.insert(QStringLiteral("OstraneNamespace"), ns);
    auto keychain = std::make_shared<SecretServiceKeychain>();
    const KeychainItem item = keychainBaseQuery(ns + QStringLiteral(".session"));
    try {
        // The stand-in's sign-in hands out this token.
        await(SessionStorage(keychain, item)
                  .save(SessionRecord{api, QStringLiteral("stand-in-session-maya"),
                                      QStringLiteral("2099-01-01T00:00:00Z")}));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "memory: the session could not be saved in the Secret Service: %s\n", error.what());
        return 1;
    }

    AppProcess process(QString::fromLocal8Bit(argv[1]), bundle, standIn.caFile());
    Walk walk(standIn, process);
    QList<std::pair<QString, Memory>> figures;
    const auto measure = [&](const QString &when) {
        if (!walk.failed())
            figures.append({when, memoryOf(process.processId())});
    };

    if (!process.isReady()) {
        walk.fail(process.why());
    } else if (!process.start({u"QT_LOGGING_RULES=ostrane.app.root.info=true;ostrane.calls.history.debug=true"_qs,
                               u"QT_QPA_PLATFORM=xcb"_qs, u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"_qs})
               || !process.waitForLog(QStringLiteral("showing mainWindow"))) {
        walk.fail(QStringLiteral("the main window was not signed in"));
    } else {
        walk.window = process.findWindow(QStringLiteral("Ostrane"));
        walk.controls = std::make_unique<AccessibleTree>(process.processId());
        if (!walk.window)
            walk.fail(QStringLiteral("the main window is not on the display"));
        else if (!walk.controls->isReady())
            walk.fail(walk.controls->why());
    }

    const QString tenant = QStringLiteral("tenants/t-harbour/");
    // Phone, where the window opens.
    walk.asked(QStringLiteral("GET calling/options"), 0);
    walk.quiet();
    measure(QStringLiteral("signed in (Phone)"));

    // Calls: every page of the history, down to the oldest call.
    qsizetype from = standIn.lines().size();
    walk.press(QStringLiteral("ctrl+2"));
    walk.asked(QStringLiteral("GET call-history?"), from);
    const AccessibleTree::Element firstRow =
        walk.shows({QStringLiteral("Priya Shah")}, QStringLiteral("the newest call"));
    const int callsSeeded = busy.calls + 3; // and the seed's own three
    const int pages = (callsSeeded + kCallsPageSize - 1) / kCallsPageSize;
    QElapsedTimer scrolling;
    scrolling.start();
    if (!walk.failed())
        walk.scrollCallsToTheEnd(pages, firstRow);
    walk.shows({BusyAccount::oldestCaller()}, QStringLiteral("the oldest call (%1 calls)").arg(callsSeeded));
    const qint64 scrolledMs = scrolling.elapsed();
    measure(QStringLiteral("Calls, %1 calls loaded").arg(callsSeeded));

    // Contacts, Messages (three threads opened), Voicemail, Team, Settings.
    const auto visit = [&](const QString &keys, const QString &request, const QStringList &shown, const QString &what) {
        const qsizetype before = standIn.lines().size();
        walk.press(keys);
        if (!request.isEmpty())
            walk.asked(request, before);
        if (!shown.isEmpty())
            walk.shows(shown, what);
        walk.quiet();
    };
    visit(QStringLiteral("ctrl+3"), u"GET "_qs + tenant + u"contacts"_qs,
          names(busy.contacts, [](int n) { return BusyAccount::contactName(n); }), QStringLiteral("a contact"));
    measure(QStringLiteral("Contacts, %1").arg(busy.contacts));

    visit(QStringLiteral("ctrl+4"), u"GET "_qs + tenant + u"messaging/conversations?"_qs, {BusyAccount::threadName(0)},
          QStringLiteral("the thread list"));
    for (int n = 0; n < 3 && !walk.failed(); ++n) {
        const AccessibleTree::Element row = walk.shows({BusyAccount::threadName(n)}, QStringLiteral("a thread"));
        const qsizetype before = standIn.lines().size();
        if (!walk.failed() && !DisplayDriver::click(walk.window, row.extents.center().x(), row.extents.center().y()))
            walk.fail(QStringLiteral("could not click a thread"));
        walk.asked(u"GET "_qs + tenant + u"messaging/conversations/th-b-%1"_qs.arg(n), before);
        walk.quiet();
    }
    measure(QStringLiteral("Messages, %1 threads, 3 opened").arg(busy.threads));

    visit(QStringLiteral("ctrl+5"), u"GET "_qs + tenant + u"voicemail-messages"_qs,
          names(busy.voicemails, [](int n) { return BusyAccount::voicemailCaller(n); }),
          QStringLiteral("a voicemail message"));
    measure(QStringLiteral("Voicemail, %1").arg(busy.voicemails));

    visit(QStringLiteral("ctrl+6"), QStringLiteral("GET extension-directory"),
          names(busy.team, [](int n) { return BusyAccount::teamName(n); }), QStringLiteral("a team member"));
    measure(QStringLiteral("Team, %1").arg(busy.team));

    visit(QStringLiteral("ctrl+comma"), {}, {}, {});
    measure(QStringLiteral("Settings"));

    // Back to Phone, and the other sections left alone for a while.
    walk.press(QStringLiteral("ctrl+1"));
    walk.quiet();
    measure(QStringLiteral("back on Phone"));
    if (!walk.failed())
        waitUntil([] { return false; }, leaveSeconds * 1000);
    measure(QStringLiteral("Phone, the others left for %1 s").arg(leaveSeconds));

    const bool failed = walk.failed();
    walk.controls.reset();
    process.stop();
    try {
        await(keychain->remove(item));
    } catch (const std::exception &) {
        // The private Secret Service of the run goes with it.
    }
    if (failed)
        return 1;

    long peak = 0;
    for (const auto &[when, memory] : figures) {
        std::printf("memory: %-38s resident %6.1f MiB  Pss %6.1f MiB  anonymous %6.1f MiB\n", qPrintable(when),
                    mib(memory.resident), mib(memory.proportional), mib(memory.anonymous));
        peak = std::max(peak, memory.resident);
    }
    std::printf("memory: highest resident %.1f MiB (budget 150 MiB); the call history took %lld ms to scroll through "
                "in %d drags\n",
                mib(peak), qlonglong(scrolledMs), walk.drags());
    return 0;
}
