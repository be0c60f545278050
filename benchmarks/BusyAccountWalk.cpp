#include "BusyAccountWalk.h"

#include "foundation/session/SessionStorage.h"
#include "platform/keychain/SecretServiceKeychain.h"
#include "support/Await.h"
#include "support/app/DisplayDriver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>

#include <cstdio>

namespace ostrane::test {

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    // The timeout is a real timer because processEvents() below blocks until some event comes; the
    // timer's own event ends that wait when nothing else happens. A plain clock check could sleep
    // past its limit.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    while (!done()) {
        // Tested after done(), so a condition that came true together with the timeout still
        // counts as met.
        if (!deadline.isActive())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QStringList names(int count, const std::function<QString(int)> &name)
{
    QStringList list;
    for (int n = 0; n < count; ++n)
        list << name(n);
    return list;
}

BusyAccountWalk::BusyAccountWalk(const QString &what, const QString &app, const QString &standIn)
    : m_what(what)
    , m_standIn(standIn)
    , m_appPath(app)
{
}

BusyAccountWalk::~BusyAccountWalk()
{
    stop();
}

bool BusyAccountWalk::start(const QStringList &environment)
{
    if (!DisplayDriver::available()) {
        std::fprintf(stderr, "%s: needs an X display with xdotool\n", qPrintable(m_what));
        m_failed = true;
        return false;
    }
    if (!m_standIn.start({QStringLiteral("--busy")})) {
        std::fprintf(stderr, "%s: the stand-in did not start:\n%s\n", qPrintable(m_what),
                     qPrintable(m_standIn.output()));
        m_failed = true;
        return false;
    }
    QJsonObject bundle = m_standIn.bundle();
    const QString api = bundle.value(u"APIBaseURL").toString();
    // A namespace of this run's own, so its keychain item is nobody else's.
    const QString ns = u"bench.ostrane.busy-"_qs + QUuid::createUuid().toString(QUuid::Id128);
    // The keychain item below is named from this same string. The two have to stay in step for the
    // app to find the saved session.
    bundle.insert(QStringLiteral("OstraneNamespace"), ns);
    m_keychain = std::make_shared<SecretServiceKeychain>();
    m_item = keychainBaseQuery(ns + QStringLiteral(".session"));
    try {
        // The stand-in's sign-in hands out this token.
        await(SessionStorage(m_keychain, m_item)
                  .save(SessionRecord{api, QStringLiteral("stand-in-session-maya"),
                                      QStringLiteral("2099-01-01T00:00:00Z")}));
        // Set only after the save went through; stop() removes the item just when this is true.
        m_saved = true;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: the session could not be saved in the Secret Service: %s\n", qPrintable(m_what),
                     error.what());
        m_failed = true;
        return false;
    }

    // The session has to be saved before this point: nothing here signs in by hand, and the wait
    // below is for the main window.
    m_app = std::make_unique<AppProcess>(m_appPath, bundle, m_standIn.caFile());
    if (!m_app->isReady()) {
        fail(m_app->why());
    } else if (!m_app->start(
                   QStringList{u"QT_LOGGING_RULES=ostrane.app.root.info=true;ostrane.calls.history.debug=true"_qs,
                               u"QT_QPA_PLATFORM=xcb"_qs, u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"_qs}
                   + environment)
               || !m_app->waitForLog(QStringLiteral("showing mainWindow"))) {
        fail(QStringLiteral("the main window was not signed in"));
    } else {
        m_window = m_app->findWindow(QStringLiteral("Ostrane"));
        m_controls = std::make_unique<AccessibleTree>(m_app->processId());
        if (!m_window)
            fail(QStringLiteral("the main window is not on the display"));
        else if (!m_controls->isReady())
            fail(m_controls->why());
    }
    return !m_failed;
}

// The app is stopped but its object is kept, so app() and its log stay readable afterwards. The
// destructor calls this too, so it has to bear a second run.
void BusyAccountWalk::stop()
{
    m_controls.reset();
    if (m_app)
        m_app->stop();
    if (!m_saved)
        return;
    // Cleared before the removal, so a later call does not try again even if this one throws.
    m_saved = false;
    try {
        await(m_keychain->remove(m_item));
    } catch (const std::exception &) {
        // The private Secret Service of the run goes with it.
    }
}

void BusyAccountWalk::fail(const QString &why)
{
    // Later failures mostly follow from the first, so one report is printed, with the state as it
    // was then.
    if (m_failed)
        return;
    m_failed = true;
    // With 100 lines, mid(60) leaves the last 40; with 12 lines the start would be -28, which
    // max() lifts to 0, so all 12 are printed.
    std::fprintf(stderr, "%s: %s\nthe stand-in saw (last 40 lines):\n%s\nthe app said:\n%s\n", qPrintable(m_what),
                 qPrintable(why),
                 qPrintable(m_standIn.lines().mid(std::max<qsizetype>(0, m_standIn.lines().size() - 40)).join(u'\n')),
                 qPrintable(m_app ? m_app->log().right(4000) : QString()));
}

// Every new line starts the quiet period afresh, so with the default a request each second keeps
// this waiting. The one-minute limit is tested only between periods and can be overrun by up to
// quietMs.
void BusyAccountWalk::quiet(int quietMs)
{
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        const qsizetype seen = m_standIn.lines().size();
        if (!waitUntil([&] { return m_standIn.lines().size() != seen; }, quietMs))
            return;
    }
    fail(QStringLiteral("the app kept asking the stand-in for a minute"));
}

void BusyAccountWalk::press(const QString &keys)
{
    if (m_failed)
        return;
    // Focus comes first so that the keys reach the app's window. Spaces separate key presses:
    // "ctrl+2" is one chord, "ctrl+2 Down" would be two presses.
    if (!DisplayDriver::focus(m_window) || !DisplayDriver::key(keys.split(u' ')))
        fail(QStringLiteral("could not press %1").arg(keys));
}

// `from` is a line count taken before the input, which makes it the index of the first line that
// input can have caused.
void BusyAccountWalk::asked(const QString &prefix, qsizetype from)
{
    if (!m_failed && m_standIn.waitForLine(prefix, 30000, from) < 0)
        fail(QStringLiteral("the app never asked for %1").arg(prefix));
}

AccessibleTree::Element BusyAccountWalk::shows(const QStringList &names, const QString &what)
{
    if (m_failed)
        return {};
    const QSet<QString> wanted(names.cbegin(), names.cend());
    // Names are matched anywhere in the control's name, since a row may carry more text than the
    // one looked for. Empty extents stand for nothing found, and a failed step also returns an
    // empty element, so check m_failed before using the position.
    AccessibleTree::Element found = m_controls->waitFor(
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

void BusyAccountWalk::visit(const QString &keys, const QString &request, const QStringList &shown, const QString &what)
{
    // Counted before the keys go out: the request may arrive before press() returns, and a later
    // count would skip it.
    const qsizetype before = m_standIn.lines().size();
    press(keys);
    if (!request.isEmpty())
        asked(request, before);
    if (!shown.isEmpty())
        shows(shown, what);
    // Letting the traffic settle keeps this step's late requests from being taken for the next
    // step's.
    quiet();
}

void BusyAccountWalk::click(const QString &name, const QString &what)
{
    // m_failed is tested first because after a failed start() m_controls may still be null.
    if (!m_failed && !m_controls->click(m_window, AccessibleTree::named(name), 30000))
        fail(QStringLiteral("could not click %1").arg(what));
}

// Opening the Phone screen is left to the caller. Both requests are looked for from the same line,
// so they may come in either order.
void BusyAccountWalk::turnOnCalling()
{
    const qsizetype from = m_standIn.lines().size();
    click(QStringLiteral("Set up…"), QStringLiteral("the Phone screen's Set up…"));
    click(QStringLiteral("I understand that 911 calls"), QStringLiteral("the 911 acknowledgement"));
    click(QStringLiteral("Turn on"), QStringLiteral("the setup sheet's Turn on"));
    asked(QStringLiteral("POST calling/endpoints"), from);
    asked(QStringLiteral("GET calling/endpoint/calls"), from);
}

int BusyAccountWalk::lastCallsPage()
{
    // Reads only the lines added since it last looked: it is asked in a tight loop while
    // thousands of lines pile up.
    const QStringList lines = m_standIn.lines();
    for (; m_linesRead < lines.size(); ++m_linesRead) {
        const QString &line = lines.at(m_linesRead);
        if (!line.startsWith(u"GET call-history?"))
            continue;
        const QUrlQuery query(line.section(u'?', 1));
        // Requests with another page size are not the list's own and are skipped. The highest page
        // is kept: after page 3, a fresh request for page 1 leaves the result at 3.
        if (query.queryItemValue(QStringLiteral("limit")).toInt() == kCallsPageSize)
            m_lastCallsPage = std::max(m_lastCallsPage, query.queryItemValue(QStringLiteral("page")).toInt());
    }
    return m_lastCallsPage;
}

qint64 BusyAccountWalk::scrollCallsToTheEnd()
{
    const qsizetype from = m_standIn.lines().size();
    press(QStringLiteral("ctrl+2"));
    asked(QStringLiteral("GET call-history?"), from);
    const AccessibleTree::Element firstRow = shows({QStringLiteral("Priya Shah")}, QStringLiteral("the newest call"));
    const int callsSeeded = m_busy.calls + 3; // and the seed's own three
    // Rounds up: 10,003 calls give (10,003 + 49) / 50 = 201 pages, the last holding 3 rows.
    const int pages = (callsSeeded + kCallsPageSize - 1) / kCallsPageSize;
    // Started once the newest call shows, so opening the section is not timed. The figure does
    // include the quiet() wait at the end of the drags, and after a failure it means nothing.
    QElapsedTimer scrolling;
    scrolling.start();
    if (!m_failed)
        dragCallsToTheEnd(pages, firstRow);
    shows({BusyAccount::oldestCaller()}, QStringLiteral("the oldest call (%1 calls)").arg(callsSeeded));
    return scrolling.elapsed();
}

void BusyAccountWalk::dragCallsToTheEnd(int pages, const AccessibleTree::Element &row)
{
    // Each time the last row shows, the next page is asked for. The next drag waits until the
    // app has taken the page in (its log says so): a drag while the page is on its way would
    // show no new row.
    const int x = row.extents.right() - 3;
    const QPoint from(x, row.extents.top() + 60);
    // Far below the list, so the thumb is pulled to its end: for a row whose top is at 200 the
    // drag runs from 260 to 5200.
    const QPoint beyond(x, row.extents.top() + 5000);
    int tries = 0;
    while (!m_failed && lastCallsPage() < pages) {
        const int before = lastCallsPage();
        // Taken before the drag, so the log search below cannot match a message about an earlier
        // page.
        const qsizetype logged = m_app->log().size();
        // Drags that bring no page are counted too; the closing one after the loop is not.
        ++m_drags;
        if (!DisplayDriver::drag(m_window, from, beyond)) {
            fail(QStringLiteral("could not drag the call list's scroll bar"));
            return;
        }
        if (!waitUntil([&] { return lastCallsPage() != before; }, 3000)) {
            // A drag may bring no request, so it is repeated. Ten fruitless drags in a row end the
            // walk, and any new page sets the count back to zero.
            if (++tries >= 10)
                fail(QStringLiteral("the call list stopped asking for pages at page %1 of %2").arg(before).arg(pages));
            continue;
        }
        tries = 0;
        if (!m_app->waitForLog(QStringLiteral("page %1 of").arg(lastCallsPage()), 30000, logged))
            fail(QStringLiteral("the app never took page %1 in").arg(lastCallsPage()));
    }
    // The last page's rows, below the ones on show.
    quiet();
    if (!m_failed && !DisplayDriver::drag(m_window, from, beyond))
        fail(QStringLiteral("could not drag the call list's scroll bar"));
}

} // namespace ostrane::test
