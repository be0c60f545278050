/*
 * Runs the Team view in a window against a stub API server and a stub realtime server, and checks
 * both what it shows and which requests it sends. Before each test, init() lays out the server's
 * answers, signs in, registers a calling device and starts the tenant hub; show() then loads the
 * view from inline QML. Answers and published change records travel through the hub into the view,
 * and clicks or keys travel back as requests the API stub records. Tests that need other answers
 * set their routes before show(). cleanup() takes everything down in dependency order and fails
 * the test if QML gave a warning.
 */
#include "calling/realtime/AblyRealtime.h"
#include "calling/timing/MainScheduler.h"
#include "coordinator/registration/Registration.h"
#include "roster/TeamViewJson.h"
#include "roster/screen/TeamScreenState.h"
#include "support/Await.h"
#include "support/EventsSettled.h"
#include "support/RequestsSettled.h"
#include "support/StubRealtimeServer.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "support/coordinator/CoordinatorFixture.h"
#include "support/ui/FocusWalk.h"
#include "support/ui/SettledItem.h"
#include "support/ui/ShownItems.h"
#include "team/hub/MacTenantLive.h"
#include "team/refresh/TenantDemand.h"
#include "team/store/OwnAgentStore.h"
#include "team/words/TeamLookups.h"
#include "ui/popup/PopUpMenuModel.h"
#include "ui/popup/PopUpPanel.h"
#include "ui/style/Theme.h"
#include "ui/toasts/MacToasts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <memory>
#include <utility>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// The token answer hands this channel name to the client and the tests publish on it, so both uses
// must stay the same or change records go unheard.
const QString kTeamChannel = u"private:tenant-t1"_qs;
const QString kTeamCalls = u"tenants/t1/active-calls"_qs;
const QString kTeamQueues = u"tenants/t1/live-queues"_qs;
// The ids q1 and w1 come from the waiting queue served in init(); the button is named take-w1
// after the same caller.
const QString kTakePath = u"tenants/t1/live-queues/q1/callers/w1/take"_qs;
// The id is registered as this computer's device in init() and expected again as endpoint_id in
// the bodies of the take and listen requests.
constexpr auto kTeamDeviceId = "5d3c1b2a-0f9e-4d8c-b7a6-1e2d3c4b5a69";

// The ISO format drops the fraction of a second, so the time served can lie up to one second
// further back than asked. Checks of durations have to allow for that.
QString ago(int seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODate);
}

// The hub wants a coroutine for reading the line. The lone co_return makes this one, and it ends
// without sending a request.
QCoro::Task<> teamViewNoLineRead(QuorvelSession *)
{
    co_return;
}

/// The seconds of an "m:ss" duration, or -1.
int teamViewSecondsOf(const QString &text)
{
    // value() gives an empty text for a missing part, which fails to convert instead of reading
    // past the list. "5:01" gives 301, while "1:00:00" has three parts and gives -1.
    const QStringList parts = text.split(u':');
    bool minutesRead = false;
    bool secondsRead = false;
    const int minutes = parts.value(0).toInt(&minutesRead);
    const int seconds = parts.value(1).toInt(&secondsRead);
    return parts.size() == 2 && minutesRead && secondsRead ? minutes * 60 + seconds : -1;
}

} // namespace

/// The Team screen in a real offscreen window, fed by the tenant live hub over the API and
/// realtime stand-ins, acting through a real coordinator with a calling registration: what the
/// stand-ins serve and publish shows, Take goes out once however often it is pressed, Hang up
/// asks and then posts, and the listen menu sends the listen request. Photographed to
/// /tmp/shots.
class TestTeamView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void showsTheLiveTeamAndFollowsADelta();
    void takeGoesOutOnceOnADoublePress();
    void hangUpAsksThenPosts();
    void listenMenuSendsTheListenRequest();
    void callbacksAreReadAgain30SecondsAfterEachRead();
    void statusPickerSendsTheChosenStatus_data();
    void statusPickerSendsTheChosenStatus();
    void tabWalksTheScreenInReadingOrder();
    void aLongTeamMakesOnlyTheRowsInView();
    void screenshots();

private:
    void show(int width = 1180, int height = 760);
    /// Waits until every group of the screen and the first coworker show: the page holds still.
    void waitUntilLoaded();
    // Null means that no such item is visible at the moment, which lets the waits below poll it
    // until the item appears.
    QQuickItem *shown(const QString &objectName) const;
    // Empty when the row or the child is not shown, so a missing item fails a text comparison
    // instead of crashing the test.
    QString textOf(const QString &rowName, const QString &childName) const;
    void click(QQuickItem *item);
    void shoot(const QString &name, bool dark);
    // Valid from init() to the end of cleanup(), as the server belongs to m_rig, which is made
    // anew for each test.
    StubApiServer &api() { return m_rig->server(); }

    // Holds the API stub, the session and the coordinator. The hub and the view are given plain
    // pointers into it, so it must outlive them.
    std::unique_ptr<CoordinatorFixture> m_rig;
    std::unique_ptr<StubRealtimeServer> m_realtime;
    std::unique_ptr<MacToasts> m_toasts;
    std::unique_ptr<OwnAgentStore> m_agent;
    std::unique_ptr<MacTenantLive> m_live;
    /// The main window's demand, which keeps the parked calls read.
    std::unique_ptr<TenantDemand> m_strip;
    std::unique_ptr<QQmlEngine> m_engine;
    // Owned here and not by the engine. Its items still need the engine, so cleanup() resets the
    // window first.
    std::unique_ptr<QQuickWindow> m_window;
    // Filled by the engine's warnings signal and checked in cleanup(), so a warning from the view
    // fails the test during which it came up.
    QList<QQmlError> m_warnings;
    /// Started before the stand-ins' records are dated: bounds a duration the screen shows.
    QElapsedTimer m_sinceRecords;
};

void TestTeamView::initTestCase()
{
    // Saving an image does not create missing folders, so without this every screenshot check
    // would fail.
    QDir().mkpath(u"/tmp/shots"_qs);
}

void TestTeamView::init()
{
    m_sinceRecords.start();
    m_rig = std::make_unique<CoordinatorFixture>();
    m_realtime = std::make_unique<StubRealtimeServer>();
    m_realtime->start();
    // The stub accepts the token that the realtime-token route below returns; the two texts must
    // agree for the client to connect.
    m_realtime->acceptToken(u"rt-1"_qs);
    StubApiServer &server = api();
    QJsonObject user = SessionFixture::user();
    user.insert(u"role"_qs, u"admin"_qs);
    // toObject() returns a copy, so the changed tenant has to be inserted into the user again
    // further down.
    QJsonObject tenant = user.value(u"tenant"_qs).toObject();
    tenant.insert(u"active_services"_qs, QJsonArray{u"hosted_pbx"_qs, u"contact_center"_qs});
    user.insert(u"tenant"_qs, tenant);
    server.route("POST", u"auth/login"_qs,
                 SessionFixture::login(u"tok"_qs, QString::fromLatin1(SessionFixture::kLater), user));
    server.route("POST", u"realtime-token"_qs,
                 StubResponse::data(QJsonObject{{u"token"_qs, u"rt-1"_qs},
                                                {u"channel"_qs, kTeamChannel},
                                                {u"expires_at"_qs, u"2099-01-02T12:00:00Z"_qs}}));
    // Slot 3 shows up as the row parked-3 and, with the pick-up number 703, as the button
    // teamPickUp-703.
    server.route("GET", u"tenants/t1/parked-calls"_qs,
                 StubResponse::data(QJsonArray{TeamViewJson::parked(3, u"Gil Moss"_qs, ago(95))}));
    // Version 7 is the base for the change records that tests publish: they go from 7 to 8 and
    // would not fit another starting version. Listing 202 under on_a_call is what gives Bo his "On
    // a call" status.
    server.route("GET", kTeamCalls,
                 StubResponse::data(QJsonObject{
                     {u"live"_qs, true},
                     {u"calls"_qs,
                      QJsonArray{TeamViewJson::inboundCall(
                          u"c1"_qs, ago(300), TeamViewJson::leg(u"c1-l"_qs, u"202"_qs, u"Bo Ray"_qs, true))}},
                     {u"on_a_call"_qs, QJsonArray{u"202"_qs}},
                     {u"version"_qs, 7}}));
    // The ids p1 and p2 are used again as members of the ring group below, which is how that row
    // comes to read "Ann Lee, Bo Ray".
    server.route("GET", u"extension-directory"_qs,
                 StubResponse::data(QJsonArray{TeamViewJson::person(u"p1"_qs, u"201"_qs, u"Ann Lee"_qs),
                                               TeamViewJson::person(u"p2"_qs, u"202"_qs, u"Bo Ray"_qs),
                                               TeamViewJson::person(u"p3"_qs, u"203"_qs, u"Cy Diaz"_qs)}));
    server.route("GET", kTeamQueues,
                 StubResponse::data(
                     QJsonObject{{u"live"_qs, true}, {u"queues"_qs, QJsonArray{TeamViewJson::waitingQueue(ago(42))}}}));
    server.route("GET", u"tenants/t1/callback-requests"_qs, StubResponse::data(TeamViewJson::callbacks(ago(245))));
    server.route("GET", u"tenants/t1/ring-groups"_qs,
                 StubResponse::data(
                     QJsonArray{TeamViewJson::ringGroup(u"g1"_qs, u"Front desk"_qs, u"500"_qs, {u"p1"_qs, u"p2"_qs})}));
    // The agent starts as available with breaks allowed, so the status picker has one option
    // selected and the others free to press.
    server.route("GET", u"me/agent"_qs,
                 StubResponse::data(QJsonObject{
                     {u"id"_qs, u"a1"_qs},
                     {u"status"_qs, u"available"_qs},
                     {u"status_changed_at"_qs, ago(600)},
                     {u"allow_breaks"_qs, true},
                     {u"always_available"_qs, false},
                     {u"queues"_qs, QJsonArray{QJsonObject{{u"id"_qs, u"q1"_qs}, {u"name"_qs, u"Sales"_qs}}}}}));
    // Signing in uses the login route, so the routes are laid out before this point.
    m_rig->fixture.signIn(u"tok"_qs);
    m_rig->coordinator->setSession(&m_rig->session());
    m_toasts = std::make_unique<MacToasts>();
    m_rig->coordinator->setToasts(m_toasts.get());
    CallingDeviceRecord device;
    device.server = server.baseUrl().toString() + u'/';
    // Parsed from the same constant the request checks use, so the registered id and the expected
    // endpoint_id cannot drift apart.
    device.id = QUuid::fromString(QLatin1StringView(kTeamDeviceId));
    device.credential = u"device-credential"_qs;
    // The expiry lies far ahead so that the registration counts as current for the whole run.
    device.expires_at = u"2099-01-01T00:00:00Z"_qs;
    device.quorvel_expires_at = device.expires_at;
    device.line_id = u"L1"_qs;
    m_rig->coordinator->registration().setDevice(device);

    // The port is known only once the stub has started. The factory below captures it by value
    // because it may run after init() has returned.
    const quint16 port = m_realtime->port();
    m_agent = std::make_unique<OwnAgentStore>();
    // Constant values stand in where the hub and the realtime client would otherwise vary their
    // timing, so the delays do not differ from run to run.
    m_live = std::make_unique<MacTenantLive>(MacTenantLive::Options{
        .scheduler = {},
        .now = {},
        .unit = [] { return 0.0; },
        .realtime =
            [port] {
                RealtimeClientOptions options;
                options.host = u"127.0.0.1"_qs;
                options.port = port;
                // The stub listens on the local host without encryption, so TLS is switched off
                // for the connection.
                options.tls = false;
                options.jitter = [] { return 1.0; };
                return std::make_shared<AblyRealtime>(options, std::make_shared<MainScheduler>());
            },
    });
    // The hub keeps using the session and the agent store after this call, and so both are
    // released only after the hub has been stopped and deleted.
    m_live->start(&m_rig->session(), teamViewNoLineRead, m_agent.get());
    m_strip = m_live->keepStripLive();
}

// The order matters. An open menu is closed while its window still exists, the view goes before
// its engine, and the hub is stopped and its requests have ended before the session it reads
// through is deleted. The toasts go after m_rig because the coordinator holds a pointer to them.
void TestTeamView::cleanup()
{
    if (PopUpPanel::current())
        PopUpPanel::current()->close();
    m_window.reset();
    m_engine.reset();
    m_strip.reset();
    m_live->stop();
    QVERIFY(requestsSettled());
    m_live.reset();
    m_agent.reset();
    m_realtime.reset();
    m_rig.reset();
    m_toasts.reset();
    // The first warning is copied and the list cleared before the check, because a failed check
    // returns at once and would otherwise leave the warnings to the next test.
    const QString warning = m_warnings.isEmpty() ? QString() : m_warnings.constFirst().toString();
    m_warnings.clear();
    QVERIFY2(warning.isEmpty(), qPrintable(warning));
}

void TestTeamView::show(int width, int height)
{
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(u"qrc:/"_qs);
    // Connected before the component is made, so that warnings from loading the view are collected
    // as well.
    connect(m_engine.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &w) { m_warnings += w; });
    QQmlComponent component(m_engine.get());
    // The view sits in an ApplicationWindow together with a toast overlay, as the window that
    // hosts it would do. Its objects come in as required properties of the window, and creation
    // fails if one of them is not given.
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Ostrane.Ui\nimport Ostrane.Roster\n"
                      "ApplicationWindow {\n id: win; visible: true\n"
                      " required property var session\n required property var toasts\n"
                      " required property var coordinator\n required property var live\n required property var agent\n"
                      " MacTeamView { anchors.fill: parent; session: win.session; toasts: win.toasts;"
                      " coordinator: win.coordinator; tenantLive: win.live; agentStore: win.agent }\n"
                      " ToastOverlay { anchors.fill: parent; toasts: win.toasts }\n}\n",
                      QUrl(u"qrc:/test/TeamView.qml"_qs));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // The initial values are set while the window is being created. Setting them afterwards would
    // be too late for required properties.
    QObject *made =
        component.createWithInitialProperties({{u"session"_qs, QVariant::fromValue(&m_rig->session())},
                                               {u"toasts"_qs, QVariant::fromValue(m_toasts.get())},
                                               {u"coordinator"_qs, QVariant::fromValue(m_rig->coordinator.get())},
                                               {u"live"_qs, QVariant::fromValue(m_live.get())},
                                               {u"agent"_qs, QVariant::fromValue(m_agent.get())}});
    QVERIFY2(made, qPrintable(component.errorString()));
    // An object made by a component belongs to the caller, so the window is taken into the smart
    // pointer here.
    m_window.reset(qobject_cast<QQuickWindow *>(made));
    m_window->resize(width, height);
    // Clicks and window grabs need a window that is really on screen, so nothing goes on before it
    // is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestTeamView::waitUntilLoaded()
{
    // The first wait gets 10 s because it also covers connecting and the first reads. The later
    // ones use the usual limit, as their reads are already under way.
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"listenMenu-c1"_qs), 10000);
    QTRY_VERIFY(shown(u"take-w1"_qs));
    QTRY_VERIFY(shown(u"takeCallback-cb-1"_qs));
    QTRY_VERIFY(shown(u"parked-3"_qs));
    QTRY_VERIFY(shown(u"ringGroup-500"_qs));
    QTRY_VERIFY(shown(u"ownStatus"_qs));
    QTRY_VERIFY(shown(u"status-available"_qs));
    QTRY_VERIFY(shown(u"peopleFilter-all"_qs));
    // The people below the window are made as the page reaches them.
    QTRY_VERIFY(shown(u"callPerson-201"_qs));
}

QQuickItem *TestTeamView::shown(const QString &objectName) const
{
    if (!m_window)
        return nullptr;
    // The search starts from the content item's parent where there is one, so that items lying
    // beside the page, such as a dialog in an overlay, are found too.
    QQuickItem *top =
        m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem() : m_window->contentItem();
    const QList<QQuickItem *> all = everyShown(objectName, top);
    return all.isEmpty() ? nullptr : all.constFirst();
}

QString TestTeamView::textOf(const QString &rowName, const QString &childName) const
{
    QQuickItem *row = shown(rowName);
    if (!row)
        return {};
    // Rows use the same child names, for example teamRowTitle, so the search is limited to the one
    // row.
    const QList<QQuickItem *> found = everyShown(childName, row);
    return found.isEmpty() ? QString() : found.constFirst()->property("text").toString();
}

void TestTeamView::click(QQuickItem *item)
{
    QVERIFY(item);
    // A row that has just arrived is placed by its layout on the next polish, and groups that
    // arrive later push it down: press where it has come to rest.
    QVERIFY(waitUntilSettled(item));
    // Items are pressed at their centre, in window coordinates. A button scrolled out of the
    // window would not be hit.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

void TestTeamView::shoot(const QString &name, bool dark)
{
    // The appearance stays as set after the shot, so a window that has been photographed dark
    // remains dark until the next change.
    auto *style = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_window.get()));
    style->setAppearance(dark ? Theme::Dark : Theme::Light);
    // The wait gives the new colours time to reach the items before the window is grabbed.
    QTest::qWait(120);
    QVERIFY(m_window->grabWindow().save(u"/tmp/shots/"_qs + name + u".png"_qs));
}

// Covers the way in: first the records the API serves, then a change record over realtime. The
// read count taken between the two parts proves that the second call came from the record and not
// from another read.
void TestTeamView::showsTheLiveTeamAndFollowsADelta()
{
    show();
    QTRY_VERIFY2_WITH_TIMEOUT(m_live->team()->calls().has_value(), "no calls snapshot", 10000);
    // Statuses of people are checked further down and depend on this. The message prints the two
    // inputs, so a failure shows which one was lacking.
    QVERIFY2(TeamLookups::statusesKnown(*m_live->team()),
             qPrintable(u"stale %1, on a call %2"_qs.arg(m_live->team()->stale())
                            .arg(m_live->team()->calls()->on_a_call.has_value())));
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"teamCall-c1"_qs), 10000);
    QCOMPARE(textOf(u"teamCall-c1"_qs, u"teamRowTitle"_qs), u"Bo Ray"_qs);
    // The call began 300 s before the records were dated; a loaded machine may take seconds
    // from there to here, and the record's time drops its fraction of a second.
    const QString line = textOf(u"teamCall-c1"_qs, u"teamRowLine"_qs);
    const QString with = u"With Dana Whit · "_qs;
    QVERIFY2(line.startsWith(with), qPrintable(line));
    // What follows the other party's name is cut at the next separator, so further parts of the
    // line do not disturb the parsing.
    const int duration = teamViewSecondsOf(line.mid(with.size()).section(u" · "_qs, 0, 0));
    // The upper limit is 300 s plus one for the dropped fraction, plus the time since init(), plus
    // one because that time is rounded down. After 2.6 s it is 301 + 2 + 1 = 304.
    QVERIFY2(duration >= 300 && duration <= 301 + m_sinceRecords.elapsed() / 1000 + 1, qPrintable(line));
    QTRY_VERIFY(shown(u"parked-3"_qs));
    QCOMPARE(textOf(u"parked-3"_qs, u"teamRowTitle"_qs), u"Gil Moss"_qs);
    QVERIFY(shown(u"teamPickUp-703"_qs));
    QTRY_VERIFY(shown(u"waiting-w1"_qs));
    QTRY_VERIFY(shown(u"callback-cb-1"_qs));
    QVERIFY(shown(u"queue-q1"_qs));
    QTRY_VERIFY(shown(u"ringGroup-500"_qs));
    QCOMPARE(textOf(u"ringGroup-500"_qs, u"teamRowUnder"_qs), u"Ann Lee, Bo Ray"_qs);
    QTRY_VERIFY(shown(u"person-203"_qs));
    // The first 11 characters are "On a call ·"; the duration after them keeps running and is left
    // out.
    QCOMPARE(textOf(u"person-202"_qs, u"personStatus"_qs).left(11), u"On a call · "_qs.left(11));
    QCOMPARE(textOf(u"person-203"_qs, u"personStatus"_qs), u"Free"_qs);
    QTRY_COMPARE(shown(u"ownStatus"_qs)->property("text").toString(), u"You're available"_qs);
    QVERIFY(shown(u"statusPicker"_qs));
    QVERIFY(!shown(u"allQuiet"_qs));

    // A change record on the account's channel: Cy's call appears without a read. A fresh
    // attach reads the calls once more (records may have gone by unseen before it), 4.5 s
    // after the previous read began: asked for at once here, and over before the record goes.
    QTRY_VERIFY_WITH_TIMEOUT(m_live->refresh()->isAttached(), 10000);
    m_live->refreshNow({TenantResource::calls});
    // Not reading is not enough: a resource still marked dirty is due for another read, which
    // would raise the count taken next.
    QTRY_VERIFY_WITH_TIMEOUT(!m_live->refresh()->isReading(TenantResource::calls)
                                 && !m_live->refresh()->isDirty(TenantResource::calls),
                             10000);
    const qsizetype reads = api().requestsTo("GET", kTeamCalls).size();
    // The record names the version it builds on, 7, and the one it leads to, 8. It carries only
    // the new call, and c1 must stay on the screen because it is not listed as removed.
    m_realtime->publishCallsChanged(
        kTeamChannel,
        QJsonObject{
            {u"from"_qs, 7},
            {u"version"_qs, 8},
            {u"live"_qs, true},
            {u"changed"_qs,
             QJsonArray{TeamViewJson::inboundCall(
                 u"c2"_qs, ago(20), TeamViewJson::leg(u"c2-l"_qs, u"203"_qs, u"Cy Diaz"_qs, false), u"Hal North"_qs)}},
            {u"removed"_qs, QJsonArray{}},
            {u"on_a_call"_qs, QJsonArray{u"202"_qs, u"203"_qs}}});
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"teamCall-c2"_qs), 10000);
    QCOMPARE(textOf(u"teamCall-c2"_qs, u"teamRowTitle"_qs), u"Cy Diaz"_qs);
    // Cy may not be listened to: no menu on that row.
    QVERIFY(!shown(u"listenMenu-c2"_qs));
    QVERIFY(shown(u"listenMenu-c1"_qs));
    // An unchanged count shows that the change was applied directly, without falling back to a
    // full read.
    QCOMPARE(api().requestsTo("GET", kTeamCalls).size(), reads);
}

// The server refuses the take with a 409 after 400 ms. The delay keeps the request out long enough
// for the second press and the disabled buttons to be seen, and the refusal leaves the caller in
// the list so that the button can come back.
void TestTeamView::takeGoesOutOnceOnADoublePress()
{
    api().route(
        "POST", kTakePath,
        StubResponse::json(
            409,
            QJsonObject{{u"error"_qs, QJsonObject{{u"code"_qs, u"taken"_qs}, {u"message"_qs, u"Someone took it."_qs}}}})
            .withDelay(400));
    show();
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"take-w1"_qs), 10000);
    QTRY_VERIFY(shown(u"takeCallback-cb-1"_qs));
    // The item is kept for both presses and the checks after them, which also shows that the row
    // is not made anew while the take is out.
    QQuickItem *take = shown(u"take-w1"_qs);
    QVERIFY(take->isEnabled());
    // Counted before the presses, so that the read which follows the take is recognised as a new
    // one.
    const qsizetype queueReads = api().requestsTo("GET", kTeamQueues).size();
    click(take);
    click(take);
    // While the take is out, every Take button of the screen waits.
    QTRY_VERIFY(!shown(u"takeCallback-cb-1"_qs)->isEnabled());
    QVERIFY(!take->isEnabled());
    QTRY_COMPARE(m_toasts->message(), u"Someone took it."_qs);
    QTRY_VERIFY(take->isEnabled());
    QVERIFY(shown(u"takeCallback-cb-1"_qs)->isEnabled());
    // Counted only once the buttons are enabled again. A second request from the double press
    // would have been recorded by then.
    QCOMPARE(api().requestsTo("POST", kTakePath).size(), 1);
    // The body holds the id of this computer's device and nothing else; caller and queue are in
    // the path.
    QCOMPARE(QJsonDocument::fromJson(api().requestsTo("POST", kTakePath).first().body).object(),
             (QJsonObject{{u"endpoint_id"_qs, QString::fromLatin1(kTeamDeviceId)}}));
    // The take is followed by a prompt read of the queues.
    QTRY_VERIFY(api().requestsTo("GET", kTeamQueues).size() > queueReads);
}

// Goes through the question twice, first cancelling and then confirming. No request may go out
// before the confirming press, and after it exactly one does, followed by a new read of the calls.
void TestTeamView::hangUpAsksThenPosts()
{
    const QString hangUpPath = u"tenants/t1/active-calls/c1/hangup"_qs;
    api().route("POST", hangUpPath, StubResponse::data(QJsonObject{{u"outcome"_qs, u"done"_qs}}));
    show();
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"hangUpCall-c1"_qs), 10000);
    click(shown(u"hangUpCall-c1"_qs));
    QTRY_VERIFY(shown(u"confirmHangUp"_qs));
    // The state object is made by the view, so it is looked up among the window's children after
    // loading.
    auto *screen = m_window->findChild<TeamScreenState *>();
    QCOMPARE(screen->hangUpMessage(), u"It ends at once for everyone on it: Bo Ray and Dana Whit."_qs);
    // Outstanding requests are allowed to end before the check. Otherwise a hang-up just sent
    // could be missed and the list would be empty by luck.
    QVERIFY(requestsSettled());
    QVERIFY(api().requestsTo("POST", hangUpPath).isEmpty());
    // Cancel sends nothing.
    click(shown(u"cancelHangUp"_qs));
    QTRY_VERIFY(!shown(u"confirmHangUp"_qs));
    // Cancelling also has to clear the id of the call in question, not just close the dialog,
    // before the same button is pressed again.
    QTRY_VERIFY(screen->hangingUpId().isEmpty());
    const qsizetype reads = api().requestsTo("GET", kTeamCalls).size();
    click(shown(u"hangUpCall-c1"_qs));
    QTRY_VERIFY(shown(u"confirmHangUp"_qs));
    click(shown(u"confirmHangUp"_qs));
    QTRY_COMPARE(api().requestsTo("POST", hangUpPath).size(), 1);
    // The token is the one from signIn() in init(), which shows that the request goes out through
    // the signed-in session.
    QCOMPARE(api().requestsTo("POST", hangUpPath).first().header("Authorization"), QByteArray("Bearer tok"));
    QTRY_COMPARE(m_toasts->message(), u"Call hung up."_qs);
    QVERIFY(!m_toasts->isError());
    QTRY_VERIFY(api().requestsTo("GET", kTeamCalls).size() > reads);
}

// The server answers 403, so the test covers the request and the error toast without a listening
// call being set up. The second part checks how the menu is divided when two coworkers can be
// listened to.
void TestTeamView::listenMenuSendsTheListenRequest()
{
    const QString listenPath = u"tenants/t1/active-calls/c1/listen"_qs;
    api().route("POST", listenPath,
                StubResponse::json(
                    403,
                    QJsonObject{{u"error"_qs,
                                 QJsonObject{{u"code"_qs, u"forbidden"_qs}, {u"message"_qs, u"Not allowed."_qs}}}}));
    show();
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"listenMenu-c1"_qs), 10000);
    click(shown(u"listenMenu-c1"_qs));
    QTRY_VERIFY(PopUpPanel::current());
    QQuickWindow *menu = PopUpPanel::current()->window();
    // The second item: whisper to Bo.
    QTest::keyClick(menu, Qt::Key_Down);
    // The first press of Down selects the first item and this one the second, so Return chooses
    // whisper.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(!PopUpPanel::current());
    QTRY_COMPARE(api().requestsTo("POST", listenPath).size(), 1);
    // The leg id comes from the call served in init(). The body has the leg and the device but not
    // the mode that was chosen.
    QCOMPARE(QJsonDocument::fromJson(api().requestsTo("POST", listenPath).first().body).object(),
             (QJsonObject{{u"leg"_qs, u"c1-l"_qs}, {u"endpoint_id"_qs, QString::fromLatin1(kTeamDeviceId)}}));
    QTRY_COMPARE(m_toasts->message(), u"Not allowed."_qs);

    // A call with two coworkers to listen to: each one's three items, a divider between them.
    QTRY_VERIFY_WITH_TIMEOUT(m_live->refresh()->isAttached(), 10000);
    // The helper makes a call with one leg; its people are then replaced by two legs that both
    // allow listening.
    QJsonObject both = TeamViewJson::inboundCall(u"c3"_qs, ago(70), {});
    both.insert(u"people"_qs,
                QJsonArray{TeamViewJson::leg(u"c3-a"_qs, u"201"_qs, u"Ann Lee"_qs, true),
                           TeamViewJson::leg(u"c3-b"_qs, u"203"_qs, u"Cy Diaz"_qs, true)});
    // No other change is published in this test, so the record can build on version 7 as served.
    m_realtime->publishCallsChanged(kTeamChannel,
                                    QJsonObject{{u"from"_qs, 7},
                                                {u"version"_qs, 8},
                                                {u"live"_qs, true},
                                                {u"changed"_qs, QJsonArray{both}},
                                                {u"removed"_qs, QJsonArray{}},
                                                {u"on_a_call"_qs, QJsonArray{u"201"_qs, u"202"_qs, u"203"_qs}}});
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"listenMenu-c3"_qs), 10000);
    for (const bool dark : {false, true}) {
        auto *style = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_window.get()));
        style->setAppearance(dark ? Theme::Dark : Theme::Light);
        // The new appearance restyles the rows; on a loaded machine the menu button comes back a
        // moment later.
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"listenMenu-c3"_qs), 10000);
        click(shown(u"listenMenu-c3"_qs));
        QTRY_VERIFY(PopUpPanel::current());
        QQuickWindow *two = PopUpPanel::current()->window();
        // The list is taken as the first child of the panel's content, and its object name is
        // checked so that a changed structure fails here and not in the casts below.
        QQuickItem *list = two->contentItem()->childItems().value(0);
        QVERIFY(list && list->objectName() == u"popUpMenu"_qs);
        const QVariantList rows = list->property("model").value<PopUpMenuModel *>()->rowList();
        QCOMPARE(rows.size(), 6);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QVariantMap row = rows[i].toMap();
            // Rows 0 to 2 belong to Ann and 3 to 5 to Cy, so the one divider stands above row 3.
            QCOMPARE(row.value(u"dividerAbove"_qs).toBool(), i == 3);
            QCOMPARE(row.value(u"headingAbove"_qs).toBool(), false);
        }
        QCOMPARE(rows[0].toMap().value(u"title"_qs).toString(), u"Listen · Ann Lee"_qs);
        QCOMPARE(rows[3].toMap().value(u"title"_qs).toString(), u"Listen · Cy Diaz"_qs);
        QTest::qWait(120);
        QVERIFY(two->grabWindow().save(u"/tmp/shots/team-listen-menu-"_qs + (dark ? u"dark"_qs : u"light"_qs)
                                       + u".png"_qs));
        // Escape closes the menu so that the next appearance opens a new one, and the last round
        // leaves none open.
        QTest::keyClick(two, Qt::Key_Escape);
        QTRY_VERIFY(!PopUpPanel::current());
    }
}

// Drives the 30 s rhythm with a hand-moved clock instead of waiting. No window is shown: the
// screen state made here has to be the only reader of the path, or the counts would be off.
void TestTeamView::callbacksAreReadAgain30SecondsAfterEachRead()
{
    const QString path = u"tenants/t1/callback-requests"_qs;
    const auto clock = std::make_shared<ManualScheduler>();
    TeamScreenState screen;
    screen.setScheduler(clock);
    screen.setSession(&m_rig->session());
    const auto reads = [&] { return api().requestsTo("GET", path).size(); };
    // Lets outstanding requests end first, so that a read sent by mistake is included in the
    // count.
    const auto idle = [&](qsizetype expected) {
        QVERIFY(requestsSettled());
        QCOMPARE(reads(), expected);
    };
    // The first read answers at once (the answer of init()); the second takes its time, long
    // enough for the test to move the clock meanwhile.
    api().route("GET", path, StubResponse::data(TeamViewJson::callbacks(ago(245))).withDelay(2000));
    screen.start();
    QTRY_COMPARE(reads(), qsizetype(1));
    QTRY_VERIFY(screen.callbackStore()->read().has_value());
    // The store has its answer before the wait is set up, so the clock may be moved only once a
    // wait is pending. Advancing earlier would not count towards the 30 s.
    QTRY_COMPARE(clock->pendingCount(), qsizetype(1));
    QCOMPARE(clock->pendingDelays(), QList<double>{30});
    // Just short of the limit nothing is read; the 0.1 s that follows completes the 30 s and
    // starts the second read.
    clock->advance(29.9);
    idle(1);
    clock->advance(0.1);
    QTRY_COMPARE(reads(), qsizetype(2));
    // While that read is out no wait runs: the clock moving changes nothing.
    QCOMPARE(clock->pendingCount(), qsizetype(0));
    // 45 s would be enough for another read if the wait had started together with the request
    // instead of at its end.
    clock->advance(45);
    idle(2);
    api().route("GET", path, StubResponse::data(TeamViewJson::callbacks(ago(245))));
    // The wait starts when the read ends.
    QTRY_COMPARE_WITH_TIMEOUT(clock->pendingCount(), qsizetype(1), 10000);
    // The full 30 s are pending again. The 45 s that went by during the read are not subtracted.
    QCOMPARE(clock->pendingDelays(), QList<double>{30});
    clock->advance(30);
    QTRY_COMPARE(reads(), qsizetype(3));
    QTRY_COMPARE(clock->pendingCount(), qsizetype(1));
    // A failed read waits its 30 s just the same.
    api().route("GET", path, StubResponse::json(500, QJsonObject{}));
    clock->advance(30);
    QTRY_COMPARE(reads(), qsizetype(4));
    QTRY_VERIFY(screen.callbackStore()->error().has_value());
    QTRY_COMPARE(clock->pendingCount(), qsizetype(1));
    // Gone from the screen: no further read.
    screen.stop();
    // Stopping cancels the pending wait itself, so moving the clock by 120 s has nothing left to
    // set off.
    QCOMPARE(clock->pendingCount(), qsizetype(0));
    clock->advance(120);
    idle(4);
    // Shown again: at once, then on the same rhythm.
    screen.start();
    QTRY_COMPARE(reads(), qsizetype(5));
    QTRY_COMPARE(clock->pendingCount(), qsizetype(1));
    // Stopped again before the screen and its clock go out of scope, so that no wait is left
    // behind.
    screen.stop();
}

// An empty "sent" means that the press must not cause a request. That holds for the break option
// when breaks are off and for the status already held.
void TestTeamView::statusPickerSendsTheChosenStatus_data()
{
    QTest::addColumn<bool>("breaks");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("toast");
    QTest::newRow("on break") << true << u"status-onBreak"_qs << u"on_break"_qs << u"You're on break"_qs;
    QTest::newRow("logged out") << true << u"status-loggedOut"_qs << u"logged_out"_qs
                                << u"You're logged out of your queues"_qs;
    QTest::newRow("breaks off: on break stays shut") << false << u"status-onBreak"_qs << QString() << QString();
    QTest::newRow("the status already held") << true << u"status-available"_qs << QString() << QString();
}

void TestTeamView::statusPickerSendsTheChosenStatus()
{
    QFETCH(bool, breaks);
    QFETCH(QString, press);
    QFETCH(QString, sent);
    QFETCH(QString, toast);
    // Builds the whole agent record, as both the read and the change answer with one. Only the
    // status and the break permission vary.
    const auto agent = [breaks](const QString &status) {
        return QJsonObject{{u"id"_qs, u"a1"_qs},
                           {u"status"_qs, status},
                           {u"status_changed_at"_qs, ago(600)},
                           {u"allow_breaks"_qs, breaks},
                           {u"always_available"_qs, false},
                           {u"queues"_qs, QJsonArray{QJsonObject{{u"id"_qs, u"q1"_qs}, {u"name"_qs, u"Sales"_qs}}}}};
    };
    // The stand-in keeps the status as a server would: a read after the change (the hub's
    // scheduled refresh) answers with the new one.
    const auto held = std::make_shared<QString>(u"available"_qs);
    api().route("GET", u"me/agent"_qs,
                [agent, held](const RecordedRequest &) { return StubResponse::data(agent(*held)); });
    // The new status is stored before the answer goes out, so a read that follows cannot bring
    // back the old one. The route exists for the rows that expect no request too, and there it
    // would keep the status available.
    api().route("PATCH", u"me/agent"_qs, [agent, held, sent](const RecordedRequest &) {
        *held = sent.isEmpty() ? u"available"_qs : sent;
        return StubResponse::data(agent(*held));
    });
    // The hub's first read of the agent record has landed; this one reads the record above.
    QTRY_VERIFY_WITH_TIMEOUT(m_agent->agent().has_value(), 10000);
    // Loaded before the view is shown, so that the break setting of this data row, and not the one
    // from init(), decides which options are enabled.
    await(m_agent->load(&m_rig->session()));
    QCOMPARE(m_agent->agent()->allow_breaks, breaks);
    show();
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"statusPicker"_qs), 10000);
    QTRY_VERIFY(shown(u"status-available"_qs));
    QCOMPARE(shown(u"status-available"_qs)->property("selected").toBool(), true);
    QCOMPARE(shown(u"status-onBreak"_qs)->isEnabled(), breaks);
    click(shown(press));
    if (sent.isEmpty()) {
        // Nothing visible marks the end of a press without effect, so the test waits for the
        // network to be quiet before it looks for a missing request.
        QVERIFY(requestsSettled());
        QVERIFY(api().requestsTo("PATCH", u"me/agent"_qs).isEmpty());
        QVERIFY(shown(u"status-available"_qs)->property("selected").toBool());
        return;
    }
    // The picker shows the choice at once, before the server answers.
    QTRY_VERIFY(shown(press)->property("selected").toBool());
    QTRY_COMPARE(api().requestsTo("PATCH", u"me/agent"_qs).size(), 1);
    // Only the status is sent; the other fields of the agent record stay out of the body.
    QCOMPARE(QJsonDocument::fromJson(api().requestsTo("PATCH", u"me/agent"_qs).first().body).object(),
             (QJsonObject{{u"status"_qs, sent}}));
    QTRY_COMPARE(m_toasts->message(), toast);
    // What the screen shows is waited for, as every check of the UI.
    QTRY_COMPARE(shown(u"ownStatus"_qs)->property("text").toString(), toast);
    // The old option must lose its selection, so that two options are never left selected once the
    // change has settled.
    QTRY_VERIFY(!shown(u"status-available"_qs)->property("selected").toBool());
}

// Walks all 14 stops twice, 28 presses in all. The small window leaves part of the page out of
// view, so the walk also tests scrolling to the focused control.
void TestTeamView::tabWalksTheScreenInReadingOrder()
{
    show(820, 560);
    waitUntilLoaded();
    // Keyboard focus moves only in an active window, so the walk waits for activation.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const QStringList expected{u"status-available"_qs,  u"status-onBreak"_qs,    u"status-loggedOut"_qs,
                               u"take-w1"_qs,           u"teamPickUp-703"_qs,    u"takeCallback-cb-1"_qs,
                               u"listenMenu-c1"_qs,     u"hangUpCall-c1"_qs,     u"peopleFilter-all"_qs,
                               u"peopleFilter-free"_qs, u"peopleFilter-busy"_qs, u"callPerson-201"_qs,
                               u"callPerson-202"_qs,    u"callPerson-203"_qs};
    // Twice round: every stop shows its ring and stands whole in the window once the page has
    // scrolled to it, and the walk comes back to the start.
    QStringList order;
    QStringList unseen;
    const QRectF window(0, 0, m_window->width(), m_window->height());
    for (qsizetype i = 0; i < 2 * expected.size(); ++i) {
        // One press at a time, because the ring and the position have to be checked at every stop
        // and not just at the end.
        const FocusWalk step = walkFocus(m_window.get(), 1);
        QCOMPARE(step.withoutRing, QStringList());
        order += step.order;
        QQuickItem *focused = m_window->activeFocusItem();
        const auto inView = [&] {
            // The whole rectangle must lie inside the window; a control cut off at the edge does
            // not count as in view.
            return window.contains(focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height())));
        };
        // Scrolling may take a moment, hence up to 1 s. Misses are collected and compared at the
        // end, so a failure lists every stop concerned.
        if (!QTest::qWaitFor(inView, 1000))
            unseen.append(step.order.constFirst());
        // The index is 7 and is reached once, in the first round, so one picture is taken.
        if (i == expected.indexOf(u"hangUpCall-c1"_qs))
            shoot(u"team-tab-walk-820x560"_qs, false);
    }
    QCOMPARE(order, expected + expected);
    QCOMPARE(unseen, QStringList());
}

// Uses 63 coworkers, the three known ones and numbers 300 to 359, in two window sizes. The wide
// window checks how Backtab enters the list; the small one also walks the list in both directions.
void TestTeamView::aLongTeamMakesOnlyTheRowsInView()
{
    // Sixty more coworkers than a window shows: only the rows the page reaches are made, the
    // page is as tall as all of them, and Tab walks every one in order, both ways.
    QJsonArray people{TeamViewJson::person(u"p1"_qs, u"201"_qs, u"Ann Lee"_qs),
                      TeamViewJson::person(u"p2"_qs, u"202"_qs, u"Bo Ray"_qs),
                      TeamViewJson::person(u"p3"_qs, u"203"_qs, u"Cy Diaz"_qs)};
    QStringList stops{u"callPerson-201"_qs, u"callPerson-202"_qs, u"callPerson-203"_qs};
    for (int n = 300; n < 360; ++n) {
        people.append(TeamViewJson::person(u"p%1"_qs.arg(n), QString::number(n), u"Val %1"_qs.arg(n)));
        stops.append(u"callPerson-%1"_qs.arg(n));
    }
    // The directory answer from init() is replaced, so that the very first read of the view
    // already lists everyone.
    api().replaceRoute("GET", u"extension-directory"_qs, StubResponse::data(people));

    for (const auto &[width, height] : {std::pair{1180, 760}, std::pair{820, 560}}) {
        show(width, height);
        waitUntilLoaded();
        QQuickItem *list = shown(u"peopleRows"_qs);
        QVERIFY(list);
        // Counts the coworker rows that exist right now. Hidden children and items with other
        // names are left out, as the list's content item can hold more than rows in use.
        const auto made = [list] {
            const QList<QQuickItem *> rows = list->property("contentItem").value<QQuickItem *>()->childItems();
            return std::count_if(rows.cbegin(), rows.cend(), [](const QQuickItem *row) {
                return row->isVisible() && row->objectName().startsWith(u"person-");
            });
        };
        const qreal rowHeight = shown(u"person-201"_qs)->height();
        // The list must be as tall as all 63 rows although few are made; the page's scroll range
        // depends on that height.
        QTRY_COMPARE(list->height(), rowHeight * qreal(people.size()));
        const qsizetype fewRows = made();
        // The limit of 25 lies well below 63, so it fails if the list makes all its rows, while
        // leaving room for rows kept ready just outside the window.
        QVERIFY2(fewRows < 25, qPrintable(QString::number(fewRows)));
        const QString size = QString::number(width) + u'x' + QString::number(height);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

        // Backtab from the page's first control comes round into the list from its end, past
        // the rows made: it lands on the last coworker wholly in view and the page stays put; in
        // the smallest window, where no coworker shows yet, on the first, which comes into view.
        auto *page = list->property("page").value<QQuickItem *>();
        QVERIFY(page);
        // The tab reason makes the control take focus as if reached by keyboard. Events are
        // settled before the position is read because gaining focus may itself scroll the page.
        shown(u"status-available"_qs)->forceActiveFocus(Qt::TabFocusReason);
        eventsSettled();
        const qreal top = page->property("contentY").toReal();
        const bool rowsShowed = wholeInView(shown(stops.first()));
        // Pins which case each size stands for: the first coworker is in view at a width of 1180
        // and not at 820. If a layout change alters this, the two branches below no longer test
        // what they should.
        QCOMPARE(rowsShowed, width > 1000);
        const QStringList entered = walkFocus(m_window.get(), 1, true).order;
        eventsSettled();
        const QQuickItem *focused = m_window->activeFocusItem();
        QVERIFY2(focused && focused->objectName().startsWith(u"callPerson-"_qs), qPrintable(entered.join(u' ')));
        QTRY_VERIFY2(wholeInView(focused), qPrintable(focused->objectName()));
        if (rowsShowed) {
            // Landing on a control that is already in view must not move the page.
            QCOMPARE(page->property("contentY").toReal(), top);
            const qsizetype at = stops.indexOf(focused->objectName());
            // Finding a stop after the focused one proves that focus did not jump to the end of
            // the team, and it keeps the next lookup within the list.
            QVERIFY(at >= 0 && at + 1 < stops.size());
            const QQuickItem *next = shown(stops.at(at + 1));
            QVERIFY2(!next || !wholeInView(next), qPrintable(stops.at(at + 1) + u" is in view too"_qs));
        } else {
            QCOMPARE(focused->objectName(), stops.first());
        }
        shoot(u"team-long-backtab-light-"_qs + size, false);
        shoot(u"team-long-backtab-dark-"_qs + size, true);
        // The wide window is done after its pictures; the long walk follows in the small window
        // only, where nearly every step has to scroll.
        if (width > 1000) {
            shoot(u"team-long-light-"_qs + size, false);
            shoot(u"team-long-dark-"_qs + size, true);
            continue;
        }

        // The busy filter is the stop right before the first coworker, so the next Tab enters the
        // list at callPerson-201.
        shown(u"peopleFilter-busy"_qs)->forceActiveFocus(Qt::TabFocusReason);
        qsizetype mostMade = 0;
        QStringList unseen;
        const auto walk = [&](qsizetype presses, bool backwards) {
            QStringList order;
            for (qsizetype i = 0; i < presses; ++i) {
                const FocusWalk step = walkFocus(m_window.get(), 1, backwards);
                order += step.order;
                if (!QTest::qWaitFor([this] { return wholeInView(m_window->activeFocusItem()); }, 1000))
                    unseen += step.order;
                // The highest number of rows is kept over the whole walk, so rows that pile up
                // while scrolling are noticed even if they are released later.
                mostMade = std::max(mostMade, made());
                // The thirtieth stop, callPerson-326, lies in the middle of the list, so the
                // picture shows rows that were made while scrolling.
                if (order.size() == 30 && !backwards) {
                    shoot(u"team-long-light-"_qs + size, false);
                    shoot(u"team-long-dark-"_qs + size, true);
                }
            }
            return order;
        };
        QCOMPARE(walk(stops.size(), false), stops);
        // Focus stands on the last coworker after the forward walk. Going back therefore takes 62
        // presses, from callPerson-358 down to callPerson-201.
        QStringList back = stops.mid(0, stops.size() - 1);
        std::reverse(back.begin(), back.end());
        QCOMPARE(walk(back.size(), true), back);
        QVERIFY2(mostMade < 25, qPrintable(QString::number(mostMade)));
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(u", "_qs)));
        // Past the last coworker the walk goes on round the page.
        walk(stops.size() - 1, false);
        // The 62 presses before this lead from the first coworker to the last; one more leaves the
        // list and reaches the first control of the page.
        QCOMPARE(walk(1, false), QStringList{u"status-available"_qs});
    }
}

// Takes pictures in both appearances at a wide and a small size. Nothing is compared with a stored
// image: the test fails only if the page does not load or a file cannot be saved.
void TestTeamView::screenshots()
{
    for (const auto &[width, height] : {std::pair{1180, 760}, std::pair{820, 560}}) {
        show(width, height);
        waitUntilLoaded();
        QTRY_VERIFY(shown(u"teamCall-c1"_qs));
        QTRY_VERIFY(shown(u"callback-cb-1"_qs));
        const QString size = QString::number(width) + u'x' + QString::number(height);
        shoot(u"team-light-"_qs + size, false);
        shoot(u"team-dark-"_qs + size, true);
        // The window goes before the engine that its items depend on, and the next size starts
        // with a new pair.
        m_window.reset();
        m_engine.reset();
    }
}

OSTRANE_TEST_MAIN(TestTeamView)
#include "tst_TeamView.moc"
