#include "calling/audio/AudioChoice.h"
#include "calls/CallJsonRecords.h"
#include "contacts/ContactJson.h"
#include "contacts/store/ContactsStore.h"
#include "coordinator/CallFixture.h"
#include "coordinator/ControlFixture.h"
#include "coordinator/MacCallCoordinator.h"
#include "coordinator/registration/Registration.h"
#include "dialer/DialerJsonRecords.h"
#include "platform/notifications/Notifier.h"
#include "shell/sources/ParkedCallsSource.h"
#include "shell/state/MacShell.h"
#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"
#include "support/coordinator/CoordinatorFixture.h"
#include "support/ui/FocusWalk.h"
#include "support/ui/ShownItems.h"
#include "support/ui/ViewWindow.h"
#include "ui/popup/PopUpPanel.h"
#include "ui/style/Theme.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QDateTime t0 = QDateTime::currentDateTimeUtc();

// Without a caller ID the status line reads "Calling as Ext 204"; with 4805550123 it adds "caller
// ID (480) 555-0123". The display name is the same for each line made here, so tests tell lines
// apart by ID and number.
MobileCallingOptions::Line line(QString id, QString number, std::optional<QString> callerID = std::nullopt)
{
    MobileCallingOptions::Line l;
    l.id = std::move(id);
    l.number = std::move(number);
    l.display_name = QStringLiteral("Front desk");
    l.caller_id = std::move(callerID);
    return l;
}

// A reason is given only when calling is not available, and paneFollowsTheReadiness() expects to
// read that very text in the pane. Settings such as park_slots and e911_acknowledged keep their
// defaults, so a test that needs them sets them on the returned value.
MobileCallingOptions options(bool available, QList<MobileCallingOptions::Line> lines = {})
{
    MobileCallingOptions o;
    o.available = available;
    o.incoming_available = true;
    o.reason = available ? std::nullopt : std::optional(QStringLiteral("Your plan has no calling."));
    o.lines = std::move(lines);
    return o;
}

// Callers pass the fixture's own server text and the ID of a line they also put into options():
// with L1 in both, the status line finds number 204. The expiry dates lie in 2099, so the record
// does not run out while a test runs.
CallingDeviceRecord device(const QString &server, QString lineID)
{
    return CallingDeviceRecord{.server = server,
                               .id = QUuid::createUuid(),
                               .credential = QStringLiteral("device-secret"),
                               .expires_at = QStringLiteral("2099-01-01T00:00:00Z"),
                               .quorvel_expires_at = QStringLiteral("2099-01-01T00:00:00Z"),
                               .line_id = std::move(lineID),
                               .sessionBinding = QStringLiteral("b"),
                               .incomingEnabled = true,
                               .revoking = false};
}

// The answer time is set back by secondsAgo, so the call's clock starts there: 65 reads 1:05 at
// first. The call counts as incoming; makeOutgoing() turns it round for the tests that need a
// placed one.
CallEntry activeCall(QString id, QString name, int secondsAgo, bool held = false)
{
    CallState::Active active;
    active.held = held;
    // The ID is copied here because the entry takes the argument by move further down. In the
    // other order callId would get a moved-from string.
    active.callId = id;
    active.to = QStringLiteral("+14805550123");
    active.incoming = true;
    active.answeredAt = QDateTime::currentDateTimeUtc().addSecs(-secondsAgo);
    CallEntry entry;
    entry.id = std::move(id);
    entry.state = active;
    entry.party.name = std::move(name);
    entry.party.detail = QStringLiteral("(480) 555-0123");
    return entry;
}

/// The company's parked calls as a test sets them; counts the fresh reads the views ask for.
class ParkedStandIn : public ParkedCallsSource
{
public:
    QList<ParkedCall> parked;
    int refreshes = 0;
    // Returns whatever the test put into parked. refreshNow() leaves that list alone and only
    // counts, so a test changes the rows itself and checks refreshes for when the views ask.
    QList<ParkedCall> rows() const override { return parked; }
    void refreshNow() override { ++refreshes; }
};

ParkedCall parkedBo(int slot, int secondsAgo)
{
    ParkedCall call;
    call.slot = slot;
    // Slot 2 becomes "702", the ending of the object names parkStatus-702 and parkIn-702. The
    // scheme holds for one-digit slots; slot 10 would give "7010".
    call.number = QStringLiteral("70") + QString::number(slot);
    call.caller.name = QStringLiteral("Bo Chen");
    call.since = QDateTime::currentDateTimeUtc().addSecs(-secondsAgo).toString(Qt::ISODate);
    return call;
}

// The flag you settles three fields at once: the person is the host and silent, while the other
// member is no host and talking. That is why mergeShowsTheRoom() reads "talking" for member 2.
QJsonObject roomMember(int id, const QString &name, bool you)
{
    return QJsonObject{
        {u"id"_qs, id},         {u"name"_qs, name},  {u"talking"_qs, !you}, {u"muted"_qs, false},
        {u"on_hold"_qs, false}, {u"away"_qs, false}, {u"host"_qs, you},     {u"ends_conference"_qs, false},
        {u"you"_qs, you}};
}

/// Room 9, "Weekly sync", with Ann (the person) and Bob in it.
QJsonObject weeklySync(bool locked)
{
    // Only the lock varies between tests: unlocked for the merge, locked for
    // roomBarActsOnTheRoom(), where the lock button must read "Unlock". The two members give the
    // "2 participants" line.
    return QJsonObject{{u"id"_qs, u"room-9"_qs},
                       {u"name"_qs, u"Weekly sync"_qs},
                       {u"live"_qs, true},
                       {u"max_members"_qs, 10},
                       {u"locked"_qs, locked},
                       {u"members"_qs, QJsonArray{roomMember(1, u"Ann"_qs, true), roomMember(2, u"Bob"_qs, false)}}};
}

// The phone key and the length are JSON values rather than strings and numbers so that a test can
// pass null. A null key gives "No phone audio" in the picker; a length of 75 reads 1:15.
QJsonObject audioFile(const QString &id, const QString &name, const QJsonValue &phoneKey, const QJsonValue &seconds)
{
    return QJsonObject{{u"id"_qs, id},
                       {u"name"_qs, name},
                       {u"type"_qs, u"recording"_qs},
                       {u"format"_qs, u"wav"_qs},
                       {u"size_bytes"_qs, 1024},
                       {u"duration_seconds"_qs, seconds},
                       {u"object_key"_qs, u"audio/"_qs + id},
                       {u"created_at"_qs, u"2026-12-01T10:00:00Z"_qs},
                       {u"phone_object_key"_qs, phoneKey}};
}

// Stands for a stored note as the server sends it. callScreenNotes() uses the same object as the
// answer to the POST and as the one entry of the list read afterwards, so both carry the same ID.
QJsonObject callNote(const QString &id, const QString &body)
{
    return QJsonObject{{u"id"_qs, id},
                       {u"body"_qs, body},
                       {u"author_name"_qs, u"Ann Lee"_qs},
                       {u"created_at"_qs, u"2026-12-16T17:05:00Z"_qs},
                       {u"can_delete"_qs, true}};
}

/// Makes the test call one that was placed from here, as a voicemail drop needs.
void makeOutgoing(MacCallCoordinator &coordinator)
{
    // Works on a copy of the list and hands it back whole through setCalls(), so the coordinator
    // takes the change as it takes other new call lists. Entries that are not active pass through
    // unchanged.
    QList<CallEntry> calls = coordinator.calls();
    for (CallEntry &entry : calls) {
        if (const auto *active = entry.state.as<CallState::Active>()) {
            // The pointer is to a const state, which cannot be changed in place. So the state is
            // copied, altered and assigned back, and active is not read again after the assignment
            // replaces what it pointed at.
            CallState::Active placed = *active;
            placed.incoming = false;
            entry.state = placed;
        }
    }
    coordinator.setCalls(std::move(calls));
}

} // namespace

/// The phone pane, its setup sheet and status line, the incoming panels, the call dock and the
/// audio controls in real offscreen windows over a real coordinator, whose requests go to the
/// stand-in server and whose sounds to a sound server of the test's own (null speakers and
/// sine-wave microphones).
class TestPhoneViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs these three by itself: initTestCase() once before the first test, init() and
    // cleanup() around each test function, and around each data row of a test that has rows.
    void initTestCase();
    void init();
    void cleanup();
    void paneFollowsTheReadiness();
    void setupSheetTurnsCallingOn();
    void failedTurnOnStaysInTheSheet();
    void incomingPanelsAnswerAndDecline();
    void dockShowsTheCallAndHangsUp();
    void callBarHandlesARealCall();
    void conferenceHangUpAsksFirst();
    void callAgainPlacesTheCallAnew();
    void keypadTakesClicksAndTypedKeys();
    void devicesPopoverFollowsTheDevices();
    void audioSheetFromTheStatusLine();
    void dialFieldPlacesATypedCall();
    void dialFieldCallsAMatchedCoworker();
    void callBarSendsKeysAndOpensDevices();
    void callWaitingHoldsThenAnswers();
    // A slot ending in _data fills the table for the test of the same name, which then runs once
    // per row and reads its columns with QFETCH. The names must match for Qt Test to pair them.
    void callScreenRunsTheCall_data();
    void callScreenRunsTheCall();
    void parkFromTheBar_data();
    void parkFromTheBar();
    void transferPickerHandsTheCallOn_data();
    void transferPickerHandsTheCallOn();
    void recordingStartsAndStops();
    void mergeShowsTheRoom();
    void voicemailDropLeavesTheCall();
    void callScreenNotes_data();
    void callScreenNotes();
    void callScreenSideKnowsTheCaller_data();
    void callScreenSideKnowsTheCaller();
    void roomBarActsOnTheRoom();

private:
    void show(const QString &qml);
    QQuickItem *shown(const QString &objectName) const;
    void click(const QString &objectName);
    /// Opens the named pop-up, types the start of a title and takes that row.
    void pick(const QString &popUp, const QString &typed);
    /// Opens the named pop-up menu and takes its row at that index with the arrow keys.
    void pickRow(const QString &popUp, int row);
    QString text(const QString &objectName) const;
    /// services: the account's services when given (the server's default list otherwise).
    void signIn(std::optional<QString> personID, const QStringList &services = {});
    static AudioChoice savedChoice();
    /// Types the text into the window, one key press per character.
    void typeKeys(const QString &text);
    /// Saves the window as /tmp/shots/incall-<name>.png, to look at.
    void saveShot(const QString &name);
    /// The window in the dark appearance.
    void darken();

    /// The views' coordinator: a plain one (m_ownCalls), or the one of a real call (m_call).
    void useRealCall();
    /// A real call answered here, which the server then reports active.
    CallFixture &answeredRealCall();
    /// An active real call that the server has confirmed, for the hand-off controls.
    ControlFixture &controlledCall();
    /// The call screen for the shown call, at the window's size.
    void showScreen(QSize size = QSize(1000, 700));
    /// The call dock at the foot of the window, with the company's parked calls.
    void showDock(ParkedStandIn *parked = nullptr);
    /// Saves the window light and dark, at 820x560 and wide.
    void saveShots(const QString &name);
    // One of the three fixtures, besides m_ownCalls and m_call. The helpers that make this one or
    // m_call drop m_ownCalls first, so a test works with a single coordinator at a time.
    std::unique_ptr<ControlFixture> m_control;
    // Not owned: it points at the fixture in use, which may be m_ownCalls itself or the base
    // inside m_call or m_control. Replacing a fixture means setting this again, and cleanup()
    // clears it.
    CoordinatorFixture *m_calls = nullptr;
    std::unique_ptr<CoordinatorFixture> m_ownCalls;
    std::unique_ptr<CallFixture> m_call;
    // One shell serves the whole run. init() resets just the showing-call flag, so a chosen
    // section or a contact request outlives its test; a test that depends on the section sets it
    // first, as callScreenRunsTheCall() does.
    MacShell m_shell;
    // Lives for the whole run, unlike the fixtures. Tests that need devices ask isRunning() and
    // skip with problem() when it did not start.
    std::unique_ptr<PrivateSoundServer> m_daemon;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Filled by the engine's warnings signal while a view is up, and checked by cleanup(). A
    // binding error in the QML therefore fails a test whose own checks all passed.
    QList<QQmlError> m_warnings;
};

void TestPhoneViews::initTestCase()
{
    m_daemon = std::make_unique<PrivateSoundServer>(PrivateSoundServer::Scope::processDefault);
    // No sound server is not a failure here: the devices are left out, the two tests that need
    // them skip themselves, and the others run as usual.
    if (!m_daemon->isRunning())
        return;
    // The add calls return a number that remove() later takes, and a negative one means the device
    // was not added. These three devices stay for the whole run, so the counts and names in the
    // audio tests rest on them.
    QVERIFY(m_daemon->addMicrophone(u"desk_mic"_qs, u"Desk Microphone"_qs) >= 0);
    QVERIFY(m_daemon->addSpeaker(u"desk_speaker"_qs, u"Desk Speakers"_qs) >= 0);
    QVERIFY(m_daemon->addSpeaker(u"usb_headset"_qs, u"USB Headset"_qs) >= 0);
}

void TestPhoneViews::init()
{
    // The argument chooses a fixture without real sound. audioSheetFromTheStatusLine() replaces it
    // with one made with false, because its microphone meter has to hear something.
    m_ownCalls = std::make_unique<CoordinatorFixture>(true);
    m_calls = m_ownCalls.get();
    m_shell.setShowingCall(false);
    // The choice of devices is kept in the settings and would carry over to the next test. One
    // that had saved the USB headset would break the "System default" and "Same as speaker" checks
    // of a later one.
    QSettings().remove(AudioChoice::settingsKey(QString::fromLatin1(CoordinatorFixture::kNamespace)));
    m_warnings.clear();
}

void TestPhoneViews::cleanup()
{
    // A test that stopped half-way can leave a pop-up open. It is found through a static call and
    // not through m_window, so without this the next pick() could take the old pop-up for its own.
    if (PopUpPanel::current())
        PopUpPanel::current()->close();
    // Cut off before the window goes, so that warnings raised while items are being destroyed are
    // not counted against the test.
    if (m_engine)
        disconnect(m_engine.get(), nullptr, this, nullptr);
    // The order matters. The window's bindings refer to the coordinator, the session and the
    // engine, so it goes first; the engine follows, and the fixtures go last.
    m_window.reset();
    m_engine.reset();
    m_control.reset();
    m_call.reset();
    m_ownCalls.reset();
    m_calls = nullptr;
    // The list is tested again inside the message because constFirst() must not be called on an
    // empty list, and the message may be evaluated even when the check passes.
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.isEmpty() ? QString() : m_warnings.constFirst().toString()));
}

void TestPhoneViews::useRealCall()
{
    // The plain fixture goes before the new one is built, so the two do not overlap. From here
    // until m_calls is set again that pointer leads nowhere and must not be used.
    m_ownCalls.reset();
    m_call = std::make_unique<CallFixture>();
    m_calls = &m_call->base;
}

CallFixture &TestPhoneViews::answeredRealCall()
{
    // Joins the call and then has the media side report it active. The coordinator learns of that
    // through the event loop, so callers wait for stateOf() to read "active" before they act on
    // the call.
    useRealCall();
    m_call->answerAndJoin();
    m_call->media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("active"));
    return *m_call;
}

ControlFixture &TestPhoneViews::controlledCall()
{
    // The call comes with the fixture, so tests go straight on to its controls under callId.
    // m_call stays empty here: the call is reached through the returned fixture, not through the
    // one answeredRealCall() uses.
    m_ownCalls.reset();
    m_control = std::make_unique<ControlFixture>();
    m_calls = &m_control->base;
    return *m_control;
}

void TestPhoneViews::showDock(ParkedStandIn *parked)
{
    show(QStringLiteral("CallDock { objectName: \"dock\"; anchors.left: parent.left; anchors.right: parent.right;"
                        " anchors.bottom: parent.bottom; coordinator: window.coordinator; shell: window.shell;"
                        " session: window.session }"));
    // Takes in the models the window holds by now. A picker's models exist once it is open, so the
    // transfer and merge tests call this again after opening it and check the names it returns.
    testEveryModel(m_window.get());
    // The parked calls are not among the properties show() passes in, so they are set on the
    // finished dock, which is found by its objectName. Without an argument the dock keeps its own
    // setting.
    if (parked)
        QVERIFY(m_window->findChild<QQuickItem *>(QStringLiteral("dock"))
                    ->setProperty("parked", QVariant::fromValue<QObject *>(parked)));
    QTRY_VERIFY(shown(QStringLiteral("callBar")));
}

void TestPhoneViews::showScreen(QSize size)
{
    // The flag is raised before the window is made, so the screen comes up as one that is already
    // open. Tests can then watch it fall when they leave the screen.
    m_shell.setShowingCall(true);
    show(QStringLiteral("CallScreen { anchors.fill: parent; coordinator: window.coordinator; shell: window.shell;"
                        " session: window.session }"));
    testEveryModel(m_window.get());
    // show() makes the window 1000x700, so another size is applied here. The width decides the
    // layout: from 760 up the tests expect the side column, below that the panes one at a time.
    m_window->resize(size);
    QTRY_VERIFY(shown(QStringLiteral("callName")));
}

void TestPhoneViews::saveShots(const QString &name)
{
    // Remembered because the loop leaves the window at 1280x720. The size is put back at the end,
    // but the appearance is not: dark comes last, so the window stays dark after this call.
    const QSize size = m_window->size();
    for (const bool dark : {false, true}) {
        auto *theme = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_window.get()));
        theme->setAppearance(dark ? Theme::Dark : Theme::Light);
        // Two appearances by two sizes give four images. For the name "parkpad" they end in
        // parkpad-light-820, parkpad-light-1280, parkpad-dark-820 and parkpad-dark-1280.
        for (const QSize shot : {QSize(820, 560), QSize(1280, 720)}) {
            m_window->resize(shot);
            saveShot(name + (dark ? QStringLiteral("-dark-") : QStringLiteral("-light-"))
                     + QString::number(shot.width()));
        }
    }
    m_window->resize(size);
    // Gives the layout time to follow the restored size before the test goes on to click
    // something.
    QTest::qWait(50);
}

// Call this before setting options or a device: it ends by binding the coordinator to the new
// session. Without a person ID the fixture's user is sent as it is, and an empty service list
// means "keep the default", so an account with no services cannot be asked for here.
void TestPhoneViews::signIn(std::optional<QString> personID, const QStringList &services)
{
    QJsonObject who = SessionFixture::user();
    if (personID)
        who.insert(QStringLiteral("person_id"), *personID);
    if (!services.isEmpty()) {
        // toObject() returns a copy, so the changed tenant has to be put back into the user.
        // Without the last insert the service list would be lost.
        QJsonObject tenant = who.value(u"tenant"_qs).toObject();
        tenant.insert(u"active_services"_qs, QJsonArray::fromStringList(services));
        who.insert(u"tenant"_qs, tenant);
    }
    // The route must stand before signIn() sends the request, since the sign-in is awaited to its
    // end on the next lines.
    m_calls->server().route(
        "POST", QStringLiteral("auth/login"),
        SessionFixture::login(QStringLiteral("tok"), QString::fromLatin1(SessionFixture::kLater), who));
    await(
        m_calls->session().signIn(m_calls->server().baseUrl().toString(), QStringLiteral("ana"), QStringLiteral("pw")));
    QVERIFY(m_calls->session().user());
    await(m_calls->coordinator->bindTask(&m_calls->session()));
}

// Wraps the snippet in an ApplicationWindow with the ID window, which is why the snippets write
// window.coordinator, window.session and window.shell. It can hold more than one object, as the
// keypad test does with its state and its view. A failed check in here is recorded but by default
// leaves just this helper, so the calling test carries on.
void TestPhoneViews::show(const QString &qml)
{
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    // Connected before the source is compiled, so warnings from loading and from the first
    // bindings are caught as well.
    connect(m_engine.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &w) { m_warnings += w; });
    QQmlComponent component(m_engine.get());
    // The source is put together in memory. The URL gives it a name for error messages and need
    // not lead to a real resource.
    component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport Ostrane.Phone\n"
                                     "ApplicationWindow {\n id: window; width: 1000; height: 700; visible: true\n"
                                     " required property var coordinator\n required property var session\n"
                                     " required property var shell\n")
                              .toUtf8()
                          + qml.toUtf8() + "\n}\n",
                      QUrl(QStringLiteral("qrc:/test/PhoneViews.qml")));
    // The window declares these three as required properties, so they have to be there at
    // creation. Setting them afterwards would be too late, and the component would report an error
    // instead of giving a window.
    QObject *made = component.createWithInitialProperties(
        {{QStringLiteral("coordinator"), QVariant::fromValue(m_calls->coordinator.get())},
         {QStringLiteral("session"), QVariant::fromValue(&m_calls->session())},
         {QStringLiteral("shell"), QVariant::fromValue(&m_shell)}});
    QVERIFY2(made, qPrintable(component.errorString()));
    // From here m_window owns the created object. A root that is not a window would make the cast
    // null, which the next check catches.
    m_window.reset(qobject_cast<QQuickWindow *>(made));
    QVERIFY(m_window);
    // Grabbing an image and clicking both need a window that is on screen, so the helper waits for
    // that before a test goes on.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

QQuickItem *TestPhoneViews::shown(const QString &objectName) const
{
    // Starts from the content item's parent where there is one, so that items standing beside the
    // content are found too.
    QQuickItem *top =
        m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem() : m_window->contentItem();
    const QList<QQuickItem *> all = everyShown(objectName, top);
    // Null means that nothing by that name shows at the moment, and the tests use this to check
    // that something is gone. When several items share the name the first one is returned; the
    // incoming-call test searches inside one panel for that reason.
    return all.isEmpty() ? nullptr : all.constFirst();
}

void TestPhoneViews::click(const QString &objectName)
{
    QQuickItem *item = shown(objectName);
    QVERIFY2(item, qPrintable(objectName));
    // Looked at once and not awaited. A test whose button is enabled later waits for that itself
    // before clicking, as the decline step in incomingPanelsAnswerAndDecline() does.
    QVERIFY2(item->isEnabled(), qPrintable(objectName));
    // Cards that spring in and rows that a filtered list moves settle first: the item is inside
    // the window and where it was at the last look.
    QRectF last;
    const QRectF inside(0, 0, m_window->width(), m_window->height());
    // The order inside the condition matters: standsStill() is given last and puts the item's
    // present place there, and contains() then reads it.
    QTRY_VERIFY(standsStill(item, last) && inside.contains(last));
    // The click goes to the middle of the item, turned into scene coordinates because the event is
    // sent to the window and not to the item.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

void TestPhoneViews::pick(const QString &popUp, const QString &typed)
{
    click(popUp);
    QTRY_VERIFY(PopUpPanel::current());
    // The pop-up has a window of its own, so the keys go there. Sent to m_window they would not
    // reach the menu.
    QQuickWindow *menu = PopUpPanel::current()->window();
    for (const QChar c : typed)
        QTest::keyClick(menu, c.toLatin1());
    QTest::keyClick(menu, Qt::Key_Return);
    // Waiting for the pop-up to be gone means the row has been taken, so the caller can read the
    // saved choice straight away.
    QTRY_VERIFY(!PopUpPanel::current());
}

void TestPhoneViews::pickRow(const QString &popUp, int row)
{
    click(popUp);
    QTRY_VERIFY(PopUpPanel::current());
    QQuickWindow *menu = PopUpPanel::current()->window();
    // The first Down lands on row 0, so a row needs one press more than its index: row 1 takes
    // two.
    for (int i = 0; i <= row; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(!PopUpPanel::current());
}

AudioChoice TestPhoneViews::savedChoice()
{
    // Reads the settings afresh under the same namespace that init() clears. Tests thus see what
    // was stored, which can differ from what a picker shows while no call is on.
    return AudioChoice::load(QSettings(), QString::fromLatin1(CoordinatorFixture::kNamespace));
}

void TestPhoneViews::typeKeys(const QString &text)
{
    // The keys go to whatever has the focus in the window, so the caller sees to the focus first.
    // Characters are sent as Latin-1, which limits the text to that set.
    for (const QChar character : text)
        QTest::keyClick(m_window.get(), character.toLatin1());
}

void TestPhoneViews::saveShot(const QString &name)
{
    QTest::qWait(100); // let the last change reach the scene
    // Saving an image does not create missing folders. mkpath() also succeeds when the folder is
    // already there.
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    QVERIFY(m_window->grabWindow().save(QStringLiteral("/tmp/shots/incall-") + name + QStringLiteral(".png")));
}

void TestPhoneViews::darken()
{
    // The appearance belongs to the Theme object attached to the window, so this works once show()
    // has made one. It lasts until that window goes, and the next test starts with a new window.
    auto *theme = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_window.get()));
    QVERIFY(theme);
    theme->setAppearance(Theme::Dark);
}

QString TestPhoneViews::text(const QString &objectName) const
{
    QQuickItem *item = shown(objectName);
    // A missing item gives a text of its own rather than an empty one. Otherwise a comparison with
    // QString() would pass for a field that is not there at all.
    return item ? item->property("text").toString() : QStringLiteral("<not shown>");
}

void TestPhoneViews::paneFollowsTheReadiness()
{
    // Signed in without a person, which is what brings up the note about extensions further down.
    signIn(std::nullopt);
    show(
        QStringLiteral("PhoneView { anchors.fill: parent; coordinator: window.coordinator; session: window.session }"));
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    // No options have been set yet: the pane shows that the phone is off but offers no set-up,
    // since it does not know whether calling is available.
    QTRY_VERIFY(shown(QStringLiteral("phoneOff")));
    QVERIFY(!shown(QStringLiteral("setUpCalling")));

    coordinator.registration().setOptions(options(false));
    QTRY_COMPARE(text(QStringLiteral("callingUnavailable")), QStringLiteral("Your plan has no calling."));
    QCOMPARE(text(QStringLiteral("extensionNote")),
             QStringLiteral("Only a person's own extension can call. Ask your administrator to put you on one."));

    // Off: a login without a person reads the extension note and may still set up.
    coordinator.registration().setOptions(options(true, {line(QStringLiteral("L1"), QStringLiteral("204"))}));
    coordinator.registration().setError(QStringLiteral("Couldn't reach the server."));
    QTRY_VERIFY(shown(QStringLiteral("setUpCalling")));
    QCOMPARE(text(QStringLiteral("phoneError")), QStringLiteral("Couldn't reach the server."));
    QVERIFY(!shown(QStringLiteral("extensionNote")));

    // On: the status line replaces the note.
    coordinator.registration().setError(std::nullopt);
    // The device record is what turns the pane from off to on. Its line ID is looked up among the
    // options set above, so L1 reads as extension 204.
    coordinator.registration().setDevice(device(m_calls->fixture.serverText(), QStringLiteral("L1")));
    QTRY_VERIFY(shown(QStringLiteral("phoneStatusLine")));
    QVERIFY(!shown(QStringLiteral("phoneOff")));
    QCOMPARE(text(QStringLiteral("callingAs")), QStringLiteral("Calling as Ext 204"));
    QCOMPARE(text(QStringLiteral("incomingLine")), QStringLiteral("Connecting for incoming calls…"));
    coordinator.registration().setMicrophone(MacCallCoordinator::Microphone::denied);
    QTRY_VERIFY(shown(QStringLiteral("microphoneWarning")));
}

void TestPhoneViews::setupSheetTurnsCallingOn()
{
    signIn(QStringLiteral("p1"));
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.registration().setOptions(
        options(true, {line(QStringLiteral("L1"), QStringLiteral("204"), QStringLiteral("4805550123"))}));
    show(
        QStringLiteral("PhoneView { anchors.fill: parent; coordinator: window.coordinator; session: window.session }"));
    // Key presses for a focus walk need an active window, and being exposed is not enough for
    // that.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY(shown(QStringLiteral("setUpCalling")));
    // By keyboard, each stop showing its ring: Tab reaches "Set up…", Space opens the sheet, and
    // Tab goes round the sheet's controls only ("Turn on" waits for the acknowledgement).
    FocusWalk walk = walkFocus(m_window.get(), 1);
    QCOMPARE(walk.order, QStringList{u"setUpCalling"_qs});
    QCOMPARE(walk.withoutRing, QStringList());
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    QTRY_VERIFY(shown(QStringLiteral("setupSheet")));
    // The account has one line, so there is nothing to choose. failedTurnOnStaysInTheSheet()
    // offers two and does expect the choice.
    QVERIFY(!shown(QStringLiteral("lineChoice")));
    QVERIFY(!shown(QStringLiteral("turnOnCalling"))->isEnabled());
    // At the window's smallest size the keyboard goes round the sheet's controls only, each
    // showing its ring.
    m_window->resize(820, 560);
    saveShot(QStringLiteral("setup-sheet-820"));
    // Six steps over five stops: the last one comes back to closeModal, which shows that the focus
    // goes round inside the sheet. turnOnCalling is missing from the list because it is still
    // disabled.
    walk = walkFocus(m_window.get(), 6);
    QCOMPARE(walk.order,
             (QStringList{u"closeModal"_qs, u"acknowledge911"_qs, u"openAtLogin"_qs, u"phoneLinks"_qs,
                          u"cancelSetup"_qs, u"closeModal"_qs}));
    QCOMPARE(walk.withoutRing, QStringList());

    // The answer names the same line as the options. The status line checked at the end takes both
    // the extension and the caller ID from that line.
    m_calls->server().route("POST", QStringLiteral("calling/endpoints"),
                            StubResponse::data(QJsonObject{
                                {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                {QStringLiteral("credential"), QStringLiteral("device-secret")},
                                {QStringLiteral("expires_at"), QStringLiteral("2099-01-01T00:00:00Z")},
                                {QStringLiteral("quorvel_expires_at"), QString::fromLatin1(SessionFixture::kLater)},
                                {QStringLiteral("line_id"), QStringLiteral("L1")}}));
    // The walk ended on closeModal, so a single Tab reaches acknowledge911, and Space then ticks
    // it.
    QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    QTRY_VERIFY(shown(QStringLiteral("turnOnCalling"))->isEnabled());
    // Four steps on from acknowledge911 are openAtLogin, phoneLinks, cancelSetup and then
    // turnOnCalling, which has joined the round now that it is enabled. Space can therefore press
    // it without a click.
    walk = walkFocus(m_window.get(), 4);
    QCOMPARE(walk.order.constLast(), u"turnOnCalling"_qs);
    QCOMPARE(walk.withoutRing, QStringList());
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    // Should the sheet stay open, the message shows the sheet's own error text, which says more
    // than a bare timeout.
    QTRY_VERIFY2(!shown(QStringLiteral("setupSheet")), qPrintable(text(QStringLiteral("setupError"))));
    const auto sent = m_calls->server().requestsTo("POST", QStringLiteral("calling/endpoints"));
    QCOMPARE(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent.constFirst().body).object();
    QCOMPARE(body.value(QStringLiteral("line_id")).toString(), QStringLiteral("L1"));
    QCOMPARE(body.value(QStringLiteral("kind")).toString(), QStringLiteral("mac"));
    QCOMPARE(body.value(QStringLiteral("acknowledge_e911")).toBool(), true);
    QTRY_COMPARE(text(QStringLiteral("callingAs")), QStringLiteral("Calling as Ext 204 · caller ID (480) 555-0123"));
    // After the turn-on the sheet's defaults start the app at login and make it the phone-link
    // handler, in the test's own configuration folder.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QTRY_VERIFY(QFile::exists(config + QStringLiteral("/autostart/ostrane.desktop")));
    // Opened and read anew at each call, so the waiting check sees the file as soon as it is
    // written. While it does not exist the result is empty and the check simply tries again.
    const auto defaults = [&config] {
        QFile list(config + QStringLiteral("/mimeapps.list"));
        return list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray();
    };
    QTRY_VERIFY(defaults().contains("x-scheme-handler/callto=ostrane-links.desktop;"));
}

void TestPhoneViews::failedTurnOnStaysInTheSheet()
{
    signIn(QStringLiteral("p1"));
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    MobileCallingOptions offered = options(
        true, {line(QStringLiteral("L1"), QStringLiteral("201")), line(QStringLiteral("L2"), QStringLiteral("202"))});
    // The emergency-calling notice counts as accepted already. The sheet then shows no box for it,
    // and "Turn on" can be clicked at once.
    offered.e911_acknowledged = true;
    coordinator.registration().setOptions(offered);
    show(
        QStringLiteral("PhoneView { anchors.fill: parent; coordinator: window.coordinator; session: window.session }"));
    QTRY_VERIFY(shown(QStringLiteral("setUpCalling")));
    click(QStringLiteral("setUpCalling"));
    QTRY_VERIFY(shown(QStringLiteral("lineChoice")));
    QVERIFY(!shown(QStringLiteral("acknowledge911")));

    // The server refuses with a code and a message. The sheet has to stay open with an error and a
    // working button, so that the person can try again or cancel.
    m_calls->server().route(
        "POST", QStringLiteral("calling/endpoints"),
        StubResponse::json(403,
                           QJsonObject{{QStringLiteral("error"),
                                        QJsonObject{{QStringLiteral("code"), QStringLiteral("line_not_allowed")},
                                                    {QStringLiteral("message"),
                                                     QStringLiteral("That line can't call from here.")}}}}));
    click(QStringLiteral("turnOnCalling"));
    QTRY_VERIFY(shown(QStringLiteral("setupError")));
    QVERIFY(shown(QStringLiteral("setupSheet")));
    QVERIFY(shown(QStringLiteral("turnOnCalling"))->isEnabled());
    const auto sent = m_calls->server().requestsTo("POST", QStringLiteral("calling/endpoints"));
    QVERIFY2(sent.size() == 1, qPrintable(text(QStringLiteral("setupError"))));
    // The key is read with true as its default, so a body without acknowledge_e911 would fail
    // here. The request must name it, and as false, because the box was not shown this time.
    QCOMPARE(
        QJsonDocument::fromJson(sent.constFirst().body).object().value(QStringLiteral("acknowledge_e911")).toBool(true),
        false);

    click(QStringLiteral("cancelSetup"));
    QTRY_VERIFY(!shown(QStringLiteral("setupSheet")));
}

void TestPhoneViews::incomingPanelsAnswerAndDecline()
{
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.registration().setOptions(options(true, {line(QStringLiteral("L1"), QStringLiteral("204"))}));
    coordinator.registration().setDevice(device(m_calls->fixture.serverText(), QStringLiteral("L1")));
    show(QStringLiteral("IncomingOverlay { anchors.fill: parent; coordinator: window.coordinator }"));
    using Phase = CallBarWords::IncomingPhase;
    // Two offers that differ on purpose: the first rings and has a name, the second was answered
    // elsewhere and has none. The second panel must therefore show the number as its caller.
    const QList<MacCallCoordinator::Offer> offers{{QStringLiteral("c1"), QStringLiteral("4805550123"),
                                                   QStringLiteral("Ana Lima"), QStringLiteral("L1"), Phase::ringing},
                                                  {QStringLiteral("c2"), QStringLiteral("4805550999"), std::nullopt,
                                                   QStringLiteral("L1"), Phase::answeredElsewhere}};
    coordinator.offerPart().setOffers(offers);
    // Only c1 gets a dialled name, so "Calling Sales" may appear in the first panel and must be
    // absent from the second.
    coordinator.offerPart().setDialed({{QStringLiteral("c1"), QStringLiteral("Sales")}});
    QTRY_VERIFY(shown(QStringLiteral("incomingPanel")));
    const QList<QQuickItem *> panels = everyShown(QStringLiteral("incomingPanel"), m_window->contentItem());
    QCOMPARE(panels.size(), 2);
    // Both panels hold items of the same names, so the search is limited to one panel. shown()
    // would return the first panel's item whichever one was meant.
    const auto within = [](QQuickItem *panel, const QString &name) {
        const QList<QQuickItem *> found = everyShown(name, panel);
        return found.isEmpty() ? nullptr : found.constFirst();
    };
    QCOMPARE(within(panels[0], QStringLiteral("incomingTag"))->property("text").toString(),
             QStringLiteral("Incoming call"));
    QCOMPARE(within(panels[0], QStringLiteral("incomingCalling"))->property("text").toString(),
             QStringLiteral("Calling Sales"));
    QCOMPARE(within(panels[0], QStringLiteral("incomingCaller"))->property("text").toString(),
             QStringLiteral("Ana Lima"));
    QCOMPARE(within(panels[0], QStringLiteral("incomingDetail"))->property("text").toString(),
             QStringLiteral("(480) 555-0123"));
    QCOMPARE(within(panels[1], QStringLiteral("incomingTag"))->property("text").toString(),
             QStringLiteral("Answered elsewhere"));
    QCOMPARE(within(panels[1], QStringLiteral("incomingCaller"))->property("text").toString(),
             QStringLiteral("(480) 555-0999"));
    QVERIFY(!within(panels[1], QStringLiteral("answer")));
    QVERIFY(!within(panels[1], QStringLiteral("incomingCalling")));

    // The ringing caller's avatar pulses: its halo swells and shrinks, and the animation runs
    // only while the halo shows in a shown window. The other offer's avatar has no halo.
    QQuickItem *hero = within(panels[0], QStringLiteral("heroAvatar"));
    QVERIFY(hero);
    QVERIFY(within(panels[0], QStringLiteral("heroHalo")));
    QVERIFY(hero->property("pulsing").toBool());
    // The scale has to be seen above 1.02 at some moment, which shows that the animation really
    // runs and is not just switched on.
    QTRY_VERIFY(within(panels[0], QStringLiteral("heroHalo"))->scale() > 1.02);
    // The avatar's own width is 52 * 1.44 = 74.88, room for the halo included. It is compared
    // again after the halo has gone, so that the panel does not change its layout at that moment.
    QCOMPARE(hero->implicitWidth(), 52 * 1.44);
    QVERIFY(!within(panels[1], QStringLiteral("heroHalo")));
    QVERIFY(!within(panels[1], QStringLiteral("heroAvatar"))->property("pulsing").toBool());
    saveShot(QStringLiteral("incoming-ringing-light"));
    darken();
    saveShot(QStringLiteral("incoming-ringing-dark"));
    m_window->hide();
    QTRY_VERIFY(!hero->property("pulsing").toBool());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_VERIFY(hero->property("pulsing").toBool());

    // While this computer answers the first, neither of its buttons works and it shows progress.
    const auto first = [&] { return everyShown(QStringLiteral("incomingPanel"), m_window->contentItem()).value(0); };
    // From here the panels are looked up again at each check through first(), because the list
    // found at the start could be out of date after a change.
    coordinator.setAnswering(QStringLiteral("c1"));
    QTRY_VERIFY(within(first(), QStringLiteral("answeringProgress")));
    QVERIFY(!within(first(), QStringLiteral("answer"))->isEnabled());
    QVERIFY(!within(first(), QStringLiteral("decline"))->isEnabled());

    // Picked up elsewhere: the halo goes at once and the animation stops; the size stays.
    auto moved = offers;
    moved[0].phase = Phase::connectingElsewhere;
    coordinator.offerPart().setOffers(moved);
    // hero still points at the avatar found at the beginning, so these checks also rely on the
    // panel being updated in place and not made anew when its phase changes.
    QTRY_VERIFY(!hero->property("pulsing").toBool());
    QVERIFY(!within(first(), QStringLiteral("heroHalo")));
    QCOMPARE(hero->implicitWidth(), 52 * 1.44);
    // Back to ringing, since the last step needs a decline button.
    coordinator.offerPart().setOffers(offers);

    // Decline takes the offer off at once.
    coordinator.setAnswering(std::nullopt);
    // The button works again once nothing is being answered. click() looks at that a single time,
    // so the wait has to stand here.
    QTRY_VERIFY(within(first(), QStringLiteral("decline"))->isEnabled());
    click(QStringLiteral("decline"));
    // Looks at the coordinator's own offers and not at the panels, so an offer that was merely
    // hidden would not pass.
    QTRY_VERIFY(std::none_of(coordinator.offers().cbegin(), coordinator.offers().cend(),
                             [](const auto &offer) { return offer.id == u"c1"; }));
}

void TestPhoneViews::dockShowsTheCallAndHangsUp()
{
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    show(QStringLiteral(
        "CallDock { anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom;"
        " coordinator: window.coordinator }"));
    QVERIFY(!shown(QStringLiteral("callBar")));
    // Two calls at once: one on hold, which belongs in a row of its own, and one talking, which
    // belongs in the bar.
    CallEntry held = activeCall(QStringLiteral("h1"), QStringLiteral("Bo Chen"), 100, true);
    held.heldAt = QDateTime::currentDateTimeUtc().addSecs(-5);
    coordinator.setCalls({held, activeCall(QStringLiteral("c1"), QStringLiteral("Ana Lima"), 65)});
    QTRY_VERIFY(shown(QStringLiteral("heldRow")));
    // The hold began 5 seconds ago, and the last digit is left open: 0:05 up to 0:09 pass.
    QVERIFY(text(QStringLiteral("heldLine")).startsWith(QStringLiteral("On hold · 0:0")));
    QVERIFY(shown(QStringLiteral("hangUpHeld")));
    // The row's hold time ticks in the same row.
    QQuickItem *row = shown(QStringLiteral("heldRow"));
    const QString first = text(QStringLiteral("heldLine"));
    QTRY_VERIFY(text(QStringLiteral("heldLine")) != first);
    QCOMPARE(shown(QStringLiteral("heldRow")), row);
    QTRY_VERIFY(shown(QStringLiteral("callBar")));
    QCOMPARE(text(QStringLiteral("callName")), QStringLiteral("Ana Lima"));
    QCOMPARE(text(QStringLiteral("callDetail")), QStringLiteral("(480) 555-0123"));
    // The call began 65 s before it was shown: its time reads a minute and some seconds, however
    // long a loaded machine took to get here.
    QTRY_VERIFY2(
        QRegularExpression(QStringLiteral("^1:[0-5][0-9]$")).match(text(QStringLiteral("callStatus"))).hasMatch(),
        qPrintable(text(QStringLiteral("callStatus"))));
    QVERIFY(shown(QStringLiteral("hangUp")));

    // An ended call keeps only Close, which takes it off at once.
    CallState::Ended ended;
    ended.callId = QStringLiteral("c1");
    ended.endedAt = QDateTime::currentDateTimeUtc();
    // Made as an active call for its name and number and then given the ended state. The list is
    // replaced whole, so the held call leaves with it and its row must go too.
    CallEntry gone = activeCall(QStringLiteral("c1"), QStringLiteral("Ana Lima"), 65);
    gone.state = ended;
    coordinator.setCalls({gone});
    QTRY_VERIFY(shown(QStringLiteral("closeCall")));
    QVERIFY(!shown(QStringLiteral("heldRow")));
    QVERIFY(!shown(QStringLiteral("hangUp")));
    click(QStringLiteral("closeCall"));
    QTRY_VERIFY(!shown(QStringLiteral("callBar")));
}

void TestPhoneViews::callBarHandlesARealCall()
{
    CallFixture &call = answeredRealCall();
    QTRY_COMPARE(call.stateOf(), QStringLiteral("active"));
    // Both answers give the call's state as "active", for hold and for resume alike. What the test
    // follows is the entry's isHeld(), not a state in the answer.
    call.api.route("POST", CallFixture::path(QStringLiteral("hold")),
                   StubResponse::data(call.call(QStringLiteral("active"))));
    call.api.route("POST", CallFixture::path(QStringLiteral("resume")),
                   StubResponse::data(call.call(QStringLiteral("active"))));
    show(QStringLiteral(
        "CallDock { anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom;"
        " coordinator: window.coordinator; shell: window.shell }"));
    QTRY_VERIFY(shown(QStringLiteral("callBar")));

    click(QStringLiteral("mute"));
    // Waits for the coordinator's entry first and then for the button's title, so a failure tells
    // whether the call or the view fell behind.
    QTRY_VERIFY(call.entry()->muted);
    QTRY_COMPARE(shown(QStringLiteral("mute"))->property("title").toString(), QStringLiteral("Unmute"));
    QTRY_VERIFY(text(QStringLiteral("callStatus")).endsWith(QStringLiteral(" · Muted")));
    click(QStringLiteral("mute"));
    QTRY_VERIFY(!call.entry()->muted);

    click(QStringLiteral("openCall"));
    QVERIFY(m_shell.showingCall());

    // Hold: the call moves to a held row, which keeps the keyboard on its Resume: Space brings
    // the call back to the bar.
    QCOMPARE(shown(QStringLiteral("hold"))->property("title").toString(), QStringLiteral("Hold"));
    click(QStringLiteral("hold"));
    QTRY_VERIFY(call.entry()->isHeld());
    QTRY_VERIFY(shown(QStringLiteral("heldRow")));
    QTRY_VERIFY(!shown(QStringLiteral("callBar")));
    QCOMPARE(text(QStringLiteral("swap")), QStringLiteral("Resume"));
    QTRY_VERIFY(shown(QStringLiteral("swap"))->hasActiveFocus());
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    QTRY_VERIFY(!call.entry()->isHeld());
    QTRY_VERIFY(shown(QStringLiteral("callBar")));
    QTRY_VERIFY(!shown(QStringLiteral("heldRow")));
    // Space must have pressed Resume a single time; a second request would mean that the key also
    // reached another control.
    QTRY_COMPARE(call.api.requestsTo("POST", CallFixture::path(QStringLiteral("resume"))).size(), 1);

    click(QStringLiteral("hangUp"));
    // A body that is no longer empty means that the hang-up request has reached the server.
    QTRY_COMPARE(call.hangupBody().isEmpty(), false);
    QTRY_VERIFY(shown(QStringLiteral("closeCall")));
    QVERIFY(!shown(QStringLiteral("callAgain"))); // an incoming call
    QVERIFY(!shown(QStringLiteral("mute")));
    click(QStringLiteral("closeCall"));
    QTRY_VERIFY(!shown(QStringLiteral("callBar")));
}

void TestPhoneViews::conferenceHangUpAsksFirst()
{
    useRealCall();
    CallFixture &call = *m_call;
    call.answerAndJoin();
    const QString id = QString::fromLatin1(CallFixture::kCallId);
    ConferenceRoom room;
    room.id = QStringLiteral("r-1");
    room.name = QStringLiteral("Weekly sync");
    // The first member is the person and carries ends_conference, so hanging up would end the room
    // for the others. That is the case in which the dock has to ask first.
    for (int i = 0; i < 2; ++i) {
        ConferenceMember member;
        member.id = i;
        member.you = i == 0;
        member.ends_conference = i == 0;
        room.members.append(member);
    }
    // Two maps by call ID: the first ties the call to a room, the second holds what is known of
    // that room. Setting both by hand spares the test a read from the server.
    call.coordinator->control().setRooms({{id, room.id}});
    call.coordinator->control().setRoomViews({{id, room}});
    show(QStringLiteral(
        "CallDock { anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom;"
        " coordinator: window.coordinator; shell: window.shell }"));
    QTRY_COMPARE(text(QStringLiteral("callName")), QStringLiteral("Weekly sync"));
    QCOMPARE(text(QStringLiteral("callDetail")), QStringLiteral("2 participants"));
    QCOMPARE(shown(QStringLiteral("hold"))->property("title").toString(), QStringLiteral("Away"));

    click(QStringLiteral("hangUp"));
    QTRY_VERIFY(shown(QStringLiteral("endForEveryoneButton")));
    click(QStringLiteral("cancelEnd"));
    QTRY_VERIFY(!shown(QStringLiteral("endForEveryoneButton")));
    // Cancel has to close the question and nothing more: the call is still among the live ones.
    // The same look after "end for everyone" finds it gone.
    QVERIFY(call.coordinator->lives().contains(id));

    click(QStringLiteral("hangUp"));
    QTRY_VERIFY(shown(QStringLiteral("endForEveryoneButton")));
    click(QStringLiteral("endForEveryoneButton"));
    QTRY_VERIFY(!call.coordinator->lives().contains(id));
    QTRY_VERIFY(shown(QStringLiteral("closeCall")));
}

void TestPhoneViews::callAgainPlacesTheCallAnew()
{
    signIn(QStringLiteral("p1"));
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.registration().setOptions(options(true, {line(QStringLiteral("L1"), QStringLiteral("204"))}));
    coordinator.registration().setDevice(device(m_calls->fixture.serverText(), QStringLiteral("L1")));
    // Gives the number a name that differs from the ended call's "Ana Lima". The new call must
    // show the name from here, which proves that it was looked up again and not copied over.
    coordinator.setDeviceName([](const QString &number) {
        return number == u"+14805550123" ? std::optional(QStringLiteral("Ana from the book")) : std::nullopt;
    });
    show(QStringLiteral(
        "CallDock { anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom;"
        " coordinator: window.coordinator; shell: window.shell }"));

    // An outgoing call the other side ended before answering.
    CallState::Ended unanswered;
    unanswered.callId = QStringLiteral("c1");
    unanswered.to = QStringLiteral("+14805550123");
    unanswered.incoming = false;
    unanswered.by = CallState::EndedBy::them;
    unanswered.endedAt = QDateTime::currentDateTimeUtc();
    CallEntry ended = activeCall(QStringLiteral("c1"), QStringLiteral("Ana Lima"), 0);
    ended.state = unanswered;
    coordinator.setCalls({ended});
    QTRY_VERIFY(shown(QStringLiteral("callAgain")));
    QVERIFY(shown(QStringLiteral("closeCall")));
    QCOMPARE(text(QStringLiteral("callStatus")), QStringLiteral("Call ended"));

    // The server takes its time, so the new call is still on its way while the test looks.
    StubResponse refused = StubResponse::json(409, QJsonObject{});
    m_calls->server().route("POST", QStringLiteral("calls"), refused.withDelay(1000));
    click(QStringLiteral("callAgain"));
    // Finds the new call by its number while leaving out the old one's ID. The entry is returned
    // by value, so a change to the coordinator's list afterwards cannot pull it away.
    const auto again = [&coordinator]() -> std::optional<CallEntry> {
        for (const CallEntry &entry : coordinator.calls()) {
            if (entry.id != u"c1" && entry.state.to() == u"+14805550123")
                return entry;
        }
        return std::nullopt;
    };
    QTRY_VERIFY(again());
    QCOMPARE(again()->party.name, QStringLiteral("Ana from the book"));
    QCOMPARE(again()->party.detail, std::optional(QStringLiteral("(480) 555-0123")));
    // The ended call has to leave the list when the new one starts, or the dock would hold both.
    QVERIFY(std::none_of(coordinator.calls().cbegin(), coordinator.calls().cend(),
                         [](const CallEntry &entry) { return entry.id == u"c1"; }));
    const auto placed = [&] { return m_calls->server().requestsTo("POST", QStringLiteral("calls")); };
    QTRY_COMPARE(placed().size(), 1);
    QCOMPARE(QJsonDocument::fromJson(placed().constFirst().body).object().value(QStringLiteral("to")).toString(),
             QStringLiteral("+14805550123"));
    // The refusal arrives and the call's work finishes before the coordinator goes.
    QTRY_VERIFY(coordinator.lives().isEmpty());
}

void TestPhoneViews::keypadTakesClicksAndTypedKeys()
{
    show(QStringLiteral(
        "KeypadState { id: keys; objectName: \"keys\"; coordinator: window.coordinator; callId: \"c1\" }\n"
        "Keypad { keypad: keys }"));
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto *keys = m_window->findChild<QObject *>(QStringLiteral("keys"));
    QVERIFY(keys);
    QTRY_VERIFY(shown(QStringLiteral("keypadView"))->hasActiveFocus());
    // Before the first key the line holds a space and not nothing, so it has its height from the
    // start. That height is kept here and compared after the long run of digits.
    QCOMPARE(text(QStringLiteral("keysSent")), QStringLiteral(" "));
    const qreal lineHeight = shown(QStringLiteral("keysSent"))->height();

    // Clicks and typed keys (the shifted * too), never letters or Return; a held key sends once.
    click(QStringLiteral("key5"));
    click(QStringLiteral("key#"));
    QTest::keyClick(m_window.get(), Qt::Key_Asterisk, Qt::ShiftModifier);
    QTest::keyClick(m_window.get(), Qt::Key_A);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // These events are made by hand because keyClick() sends a release after each press. A held
    // key is a press followed by a second one marked as a repeat, the last argument.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"), true);
    QCoreApplication::sendEvent(m_window.get(), &press);
    QCoreApplication::sendEvent(m_window.get(), &repeat);
    // Two clicks give "5#", the shifted key "*" and the held key a single "7". The letter and
    // Return leave no trace.
    QCOMPARE(keys->property("sent").toString(), QStringLiteral("5#*7"));
    QCOMPARE(text(QStringLiteral("keysSent")), QStringLiteral("5#*7"));

    // A long run stays on its one line, its start giving way.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(m_window.get(), Qt::Key_0);
    QQuickItem *line = shown(QStringLiteral("keysSent"));
    QTRY_VERIFY(line->property("truncated").toBool());
    QCOMPARE(line->height(), lineHeight);
}

void TestPhoneViews::devicesPopoverFollowsTheDevices()
{
    if (!m_daemon->isRunning())
        QSKIP(qPrintable(m_daemon->problem()));
    show(QStringLiteral("AudioDevicesPopover { coordinator: window.coordinator }"));
    // The width is checked as a fixed value, so the names and levels inside cannot stretch the
    // popover.
    QCOMPARE(shown(QStringLiteral("audioDevicesPopover"))->width(), 340.0);
    QTRY_VERIFY(shown(QStringLiteral("pickSpeaker")));
    QCOMPARE(shown(QStringLiteral("pickMicrophone"))->property("selectedTitle").toString(), u"System default"_qs);
    // "System default" and the two speakers added in initTestCase() make three.
    QCOMPARE(shown(QStringLiteral("pickSpeaker"))->property("choices").toList().size(), 3);

    // A choice is stored for the calls; with no call the engine keeps the default, which the
    // picker goes on showing.
    pick(QStringLiteral("pickSpeaker"), QStringLiteral("USB"));
    QCOMPARE(savedChoice().output, std::optional(u"usb_headset"_qs));
    QCOMPARE(shown(QStringLiteral("pickSpeaker"))->property("selectedTitle").toString(), u"System default"_qs);
    pick(QStringLiteral("pickSpeaker"), QStringLiteral("System"));
    // Going back to "System default" must clear the stored device rather than store a name for it,
    // so the setting holds nothing again.
    QCOMPARE(savedChoice().output, std::nullopt);

    // A device plugged in while it is open shows once the coordinator hears of it.
    const int module = m_daemon->addMicrophone(u"usb_mic"_qs, u"USB Microphone"_qs);
    QVERIFY(module >= 0);
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    // The counter going up by one is the sign that the device list has changed. The popover then
    // reads the list again: the default, the desk microphone and the new one make three.
    coordinator.setDevicesChanged(coordinator.devicesChanged() + 1);
    QTRY_COMPARE(shown(QStringLiteral("pickMicrophone"))->property("choices").toList().size(), 3);
    // Taken out again because the sound server is shared by the whole run, and the tests that
    // follow expect the original devices.
    QVERIFY(m_daemon->remove(module));
}

void TestPhoneViews::audioSheetFromTheStatusLine()
{
    if (!m_daemon->isRunning())
        QSKIP(qPrintable(m_daemon->problem()));
    // The fixture from init() is replaced by this assignment, so m_calls has to be set again at
    // once.
    m_ownCalls = std::make_unique<CoordinatorFixture>(false);
    m_calls = m_ownCalls.get(); // real sound: the meter listens
    signIn(std::nullopt, {u"hosted_pbx"_qs, u"messaging"_qs});
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    Notifier notifier;
    notifier.setFake(true);
    coordinator.attachNotifier(&notifier);
    coordinator.registration().setOptions(options(true, {line(QStringLiteral("L1"), QStringLiteral("204"))}));
    coordinator.registration().setDevice(device(m_calls->fixture.serverText(), QStringLiteral("L1")));
    show(
        QStringLiteral("PhoneView { anchors.fill: parent; coordinator: window.coordinator; session: window.session }"));

    QTRY_VERIFY(shown(QStringLiteral("audioAndAlerts")));
    click(QStringLiteral("audioAndAlerts"));
    QTRY_VERIFY(shown(QStringLiteral("audioSheet")));
    QTRY_VERIFY(shown(QStringLiteral("pickRing")));
    QVERIFY(!shown(QStringLiteral("findingDevices")));
    QTRY_COMPARE(text(QStringLiteral("notificationsLine")),
                 u"On: a new text shows one while you're in another app."_qs);
    QCOMPARE(shown(QStringLiteral("pickMicrophone"))->property("selectedTitle").toString(), u"System default"_qs);
    QCOMPARE(shown(QStringLiteral("pickRing"))->property("selectedTitle").toString(), u"Same as speaker"_qs);
    QCOMPARE(shown(QStringLiteral("pickRingtone"))->property("selectedTitle").toString(), u"Front Desk"_qs);

    // The chosen microphone is saved and metered.
    pick(QStringLiteral("pickMicrophone"), QStringLiteral("Desk"));
    QCOMPARE(savedChoice().input, std::optional(u"desk_mic"_qs));
    // The microphone gives a steady tone, so a level above 0.3 shows that the meter listens to the
    // device just picked.
    QTRY_VERIFY(shown(QStringLiteral("microphoneLevel"))->property("value").toDouble() > 0.3);
    QCOMPARE(shown(QStringLiteral("microphoneRow"))->property("line").toString(), QString());

    // Ring output and ringtone: each saved, the ringtone heard at once and stopped by its button.
    pick(QStringLiteral("pickRing"), QStringLiteral("USB"));
    // What is saved is the device's ID and not the title that was typed; the same goes for the
    // ringtone, "neon" for "Neon".
    QCOMPARE(savedChoice().ring, std::optional(u"usb_headset"_qs));
    QCOMPARE(text(QStringLiteral("playRingtone")), u"Play ringtone"_qs);
    pick(QStringLiteral("pickRingtone"), QStringLiteral("Neon"));
    QCOMPARE(savedChoice().ringtone, std::optional(u"neon"_qs));
    // Saving the ring output and the ringtone must leave the microphone chosen earlier as it was,
    // since they are stored together.
    QCOMPARE(savedChoice().input, std::optional(u"desk_mic"_qs));
    QTRY_COMPARE(text(QStringLiteral("playRingtone")), u"Stop"_qs);
    click(QStringLiteral("playRingtone"));
    QTRY_COMPARE(text(QStringLiteral("playRingtone")), u"Play ringtone"_qs);

    // Leaving with a preview playing silences it, and the meter lets the microphone go.
    click(QStringLiteral("playRingtone"));
    // A player exists while a ringtone sounds. It has to be gone after "Done", which shows that
    // closing the sheet stops the preview.
    QVERIFY(coordinator.ringer().player());
    // At the window's smallest size the sheet fits inside it, its content scrolling, so "Done"
    // stays within reach.
    m_window->resize(820, 560);
    QTRY_VERIFY(shown(QStringLiteral("audioSheet"))->height() <= 560);
    // The button's corners are turned into scene coordinates, since its own position is relative
    // to a parent that may scroll.
    const QRectF done = shown(QStringLiteral("audioDone"))
                            ->mapRectToScene(QRectF(QPointF(), shown(QStringLiteral("audioDone"))->size()));
    QVERIFY2(done.top() >= 0 && done.bottom() <= 560, qPrintable(QString::number(done.bottom())));
    saveShot(QStringLiteral("audio-sheet-820x560"));
    // The keyboard reaches every control of the sheet there, and only the sheet.
    checkRound(m_window.get(), shown(QStringLiteral("audioSheet")),
               {QStringLiteral("closeModal"), QStringLiteral("pickMicrophone"), QStringLiteral("playTestSound"),
                QStringLiteral("pickRing"), QStringLiteral("pickRingtone"), QStringLiteral("playRingtone"),
                QStringLiteral("audioDone")});
    click(QStringLiteral("audioDone"));
    QTRY_VERIFY(!shown(QStringLiteral("audioSheet")));
    QVERIFY(!coordinator.ringer().player());
    // With no capture left on the sound server, closing the sheet has let go of the microphone.
    QTRY_VERIFY(m_daemon->captureDevices().isEmpty());
    // The notifier is a local of this test, while the coordinator lives on until cleanup(). It is
    // detached here so that the coordinator does not keep a pointer to it.
    coordinator.attachNotifier(nullptr);
}

void TestPhoneViews::dialFieldPlacesATypedCall()
{
    signIn(QStringLiteral("p1"));
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.registration().setOptions(options(true, {line(QStringLiteral("L1"), QStringLiteral("204"))}));
    coordinator.registration().setDevice(device(m_calls->fixture.serverText(), QStringLiteral("L1")));
    // The call is to be refused in the end, but a second late, so that the checks on the
    // connecting call have time to see it.
    StubResponse refused = StubResponse::json(409, QJsonObject{});
    m_calls->server().route("POST", QStringLiteral("calls"), refused.withDelay(1000));
    show(QStringLiteral("DialerField { anchors.fill: parent; coordinator: window.coordinator\n"
                        " field: DialerFieldState { coordinator: window.coordinator; shell: window.shell } }"));
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY(shown(QStringLiteral("dialField"))->hasActiveFocus());
    // An empty field must not be able to call, and with no call under way there is no notice
    // either.
    QVERIFY(!shown(QStringLiteral("placeCall"))->isEnabled());
    QVERIFY(!shown(QStringLiteral("dialerNotice")));
    saveShot(QStringLiteral("dialfield-empty"));
    // The placeholder shows whole in the room the pane has in a window of 1180x760 and of the
    // smallest 820x560.
    const QSize before = m_window->size();
    for (const QSize pane : {QSize(1100, 690), QSize(740, 490)}) {
        m_window->resize(pane);
        auto *placeholder = shown(QStringLiteral("dialField"))->findChild<QQuickItem *>(QStringLiteral("placeholder"));
        QVERIFY(placeholder);
        QTRY_COMPARE(placeholder->width() > 0 && placeholder->isVisible(), true);
        QTRY_VERIFY2(!placeholder->property("truncated").toBool(),
                     qPrintable(u"cut at a pane %1 wide"_qs.arg(pane.width())));
    }
    m_window->resize(before);

    // Typed keys, a keypad click and the backspace button: the field formats as it goes.
    typeKeys(QStringLiteral("480555012"));
    // Nine typed digits and the clicked 3 make 4805550123, shown as (480) 555-0123. The 9 typed
    // next is taken away again by the button, which must leave the same text.
    click(QStringLiteral("dial3"));
    QCOMPARE(text(QStringLiteral("dialField")), QStringLiteral("(480) 555-0123"));
    typeKeys(QStringLiteral("9"));
    click(QStringLiteral("dialBackspace"));
    QCOMPARE(text(QStringLiteral("dialField")), QStringLiteral("(480) 555-0123"));
    // Clicking the keypad and the backspace must not take the keyboard away from the field, or the
    // next typed digit would be lost.
    QTRY_VERIFY(shown(QStringLiteral("dialField"))->hasActiveFocus());

    // A number pasted with its extension: the extension is set aside as a reminder.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QGuiApplication::clipboard()->setText(QStringLiteral("480-555-0123 x12"));
    // From "480-555-0123 x12" the field keeps the ten digits, and the 12 moves to the reminder
    // beside it. The call placed later carries the ten digits alone.
    QTest::keyClick(m_window.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text(QStringLiteral("dialField")), QStringLiteral("(480) 555-0123"));
    QCOMPARE(text(QStringLiteral("dialAside")), QStringLiteral("then dial 12"));
    QVERIFY(shown(QStringLiteral("placeCall"))->isEnabled());
    QCOMPARE(text(QStringLiteral("dialerFooter")).isEmpty(), false);
    saveShot(QStringLiteral("dialfield-typed"));
    darken();
    saveShot(QStringLiteral("dialfield-typed-dark"));

    // Return places the call to the number without the extension; the field empties and the
    // call screen opens once the call has started.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    const auto placed = [&] { return m_calls->server().requestsTo("POST", QStringLiteral("calls")); };
    QTRY_COMPARE(placed().size(), 1);
    QCOMPARE(QJsonDocument::fromJson(placed().constFirst().body).object().value(QStringLiteral("to")).toString(),
             QStringLiteral("4805550123"));
    QVERIFY(m_shell.showingCall());
    QCOMPARE(text(QStringLiteral("dialField")), QString());

    // The call still connecting blocks another; the notice says why.
    QTRY_COMPARE(text(QStringLiteral("dialerNotice")).endsWith(QStringLiteral(" is still connecting.")), true);
    typeKeys(QStringLiteral("204"));
    // Return is pressed as well, since the key could reach the call by a way of its own past the
    // disabled button. The request count, still 1 at the end, covers both ways.
    QVERIFY(!shown(QStringLiteral("placeCall"))->isEnabled());
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // Waits out the refusal before counting, so that a second request sent late would be seen too.
    QTRY_VERIFY(coordinator.lives().isEmpty());
    QCOMPARE(placed().size(), 1);
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(text(QStringLiteral("dialField")), QString());
}

void TestPhoneViews::dialFieldCallsAMatchedCoworker()
{
    signIn(QStringLiteral("p1"));
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.registration().setOptions(options(true, {line(QStringLiteral("L1"), QStringLiteral("207"))}));
    coordinator.registration().setDevice(device(m_calls->fixture.serverText(), QStringLiteral("L1")));
    StubApiServer &server = m_calls->server();
    // The side list draws on several reads: coworkers, ring groups, handled callers and the call
    // history. The last two are empty, so a row found by typing comes from the directory or the
    // groups.
    server.route(
        "GET", QStringLiteral("extension-directory"),
        StubResponse::data(QJsonArray{directoryJson(u"204"_qs, u"Ann Lee"_qs), directoryJson(u"206"_qs, u"Bo Ray"_qs),
                                      directoryJson(u"207"_qs, u"Own Line"_qs)}));
    server.route("GET", QStringLiteral("tenants/t1/ring-groups"),
                 StubResponse::data(QJsonArray{ringGroupJson(u"600"_qs, u"Support"_qs)}));
    server.route("GET", QStringLiteral("call-history/handled-callers"), StubResponse::data(QJsonArray{}));
    server.route(
        "GET", QStringLiteral("call-history"),
        StubResponse::json(
            200,
            QJsonObject{{u"data"_qs, QJsonArray{}},
                        {u"paging"_qs, QJsonObject{{u"page"_qs, 1}, {u"total_items"_qs, 0}, {u"total_pages"_qs, 1}}}}));
    // Refused after half a second, which ends the call. A connecting call blocks the next one, so
    // the test waits for lives() to empty between its three calls.
    server.route("POST", QStringLiteral("calls"), StubResponse::json(409, QJsonObject{}).withDelay(500));
    show(QStringLiteral("DialerField { anchors.fill: parent; coordinator: window.coordinator\n"
                        " field: DialerFieldState { coordinator: window.coordinator; shell: window.shell;"
                        " session: window.session } }"));
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY(shown(QStringLiteral("dialField"))->hasActiveFocus());
    const auto rows = [&] { return everyShown(QStringLiteral("dialerRow"), m_window->contentItem()); };
    const auto placed = [&] { return server.requestsTo("POST", QStringLiteral("calls")); };
    // The recorded requests add up over the test, so the three calls are found at positions 0, 1
    // and 2.
    const auto calledNumber = [&](qsizetype at) {
        return QJsonDocument::fromJson(placed().at(at).body).object().value(QStringLiteral("to")).toString();
    };

    // Part of a coworker's name: the side list and the keypad slot show the match, and the
    // call button names it; the slot's match calls its extension and opens the call screen.
    typeKeys(QStringLiteral("bo"));
    QTRY_VERIFY(shown(QStringLiteral("keypadMatch-206")));
    // "bo" matches Bo Ray alone. The same person shows in two places, a row of the list and the
    // keypad's slot, and it is the slot that gets clicked.
    QTRY_COMPARE(rows().size(), 1);
    QCOMPARE(text(QStringLiteral("placeCall")), QStringLiteral("Call Bo Ray"));
    saveShot(QStringLiteral("dialfield-match"));
    click(QStringLiteral("keypadMatch-206"));
    QTRY_COMPARE(placed().size(), 1);
    QCOMPARE(calledNumber(0), QStringLiteral("206"));
    QTRY_VERIFY(m_shell.showingCall());
    QCOMPARE(text(QStringLiteral("dialField")), QString());
    // The call heads the Recent pane at once.
    QTRY_COMPARE(rows().size(), 1);
    QTRY_VERIFY(coordinator.lives().isEmpty());

    // Return on a name being typed calls its first match.
    typeKeys(QStringLiteral("ann"));
    QTRY_VERIFY(shown(QStringLiteral("keypadMatch-204")));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(placed().size(), 2);
    QCOMPARE(calledNumber(1), QStringLiteral("204"));
    QTRY_VERIFY(coordinator.lives().isEmpty());

    // A row of the side list calls without opening the call screen.
    m_shell.setShowingCall(false);
    // "sup" finds the ring group Support, whose number is 600. The showing-call flag was lowered
    // just before, so the last check can tell whether this call raised it.
    typeKeys(QStringLiteral("sup"));
    QTRY_COMPARE(rows().size(), 1);
    QQuickItem *row = rows().constFirst();
    // A row is called by a double click, which click() does not offer, so the place is worked out
    // here in the same way.
    QTest::mouseDClick(m_window.get(), Qt::LeftButton, {},
                       row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    QTRY_COMPARE(placed().size(), 3);
    QCOMPARE(calledNumber(2), QStringLiteral("600"));
    QVERIFY(!m_shell.showingCall());
    QTRY_VERIFY(coordinator.lives().isEmpty());
}

void TestPhoneViews::callBarSendsKeysAndOpensDevices()
{
    CallFixture &call = answeredRealCall();
    QTRY_COMPARE(call.stateOf(), QStringLiteral("active"));
    show(QStringLiteral(
        "CallDock { anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom;"
        " coordinator: window.coordinator; shell: window.shell }"));
    QTRY_VERIFY(shown(QStringLiteral("callBar")));

    // The keypad's keys reach the media server; reopened, it still shows them.
    click(QStringLiteral("keypad"));
    QTRY_VERIFY(shown(QStringLiteral("keypadView")));
    click(QStringLiteral("key5"));
    click(QStringLiteral("key#"));
    // The digits travel to the media server, which can take longer than a change in the window;
    // hence the stated limit of 5 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(call.media.dtmf().size(), 2, 5000);
    QCOMPARE(call.media.dtmf().at(0).digit, QStringLiteral("5"));
    QCOMPARE(text(QStringLiteral("keysSent")), QStringLiteral("5#"));
    saveShot(QStringLiteral("callbar-keypad"));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!shown(QStringLiteral("keypadView")));
    click(QStringLiteral("keypad"));
    // The popover was closed in between, so the digits shown must come from a state that outlives
    // it.
    QTRY_COMPARE(text(QStringLiteral("keysSent")), QStringLiteral("5#"));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!shown(QStringLiteral("keypadView")));

    click(QStringLiteral("audioDevices"));
    QTRY_VERIFY(shown(QStringLiteral("audioDevicesPopover")));
    darken();
    saveShot(QStringLiteral("callbar-devices-dark"));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!shown(QStringLiteral("audioDevicesPopover")));

    // The hang-up is answered before the coordinator goes: the key tones' sound output spins
    // the event loop while it closes.
    click(QStringLiteral("hangUp"));
    QTRY_COMPARE(call.stateOf(), QStringLiteral("ended"));
}

void TestPhoneViews::callWaitingHoldsThenAnswers()
{
    CallFixture &call = answeredRealCall();
    QTRY_COMPARE(call.stateOf(), QStringLiteral("active"));
    call.api.route("POST", CallFixture::path(QStringLiteral("hold")),
                   StubResponse::data(call.call(QStringLiteral("active"))));
    const QString second = QStringLiteral("0B8F6C4E-2D1A-4F3B-9E7C-5A6B7C8D9E0F");
    // Answering the second call begins with a read of it. The 404 ends the matter there, so the
    // test needs no second call that works.
    call.api.route("GET", CallFixture::path({}, second), StubResponse::json(404, QJsonObject{}));
    show(QStringLiteral("IncomingOverlay { anchors.fill: parent; coordinator: window.coordinator }"));
    call.coordinator->offerPart().setOffers({{second, QStringLiteral("4805550999"), QStringLiteral("Bo Chen"),
                                              QStringLiteral("L1"), CallBarWords::IncomingPhase::ringing}});
    call.coordinator->offerPart().setDialed({{second, QStringLiteral("Sales")}});
    // With a call already on, an offer is shown as call waiting and not as the usual panel.
    QTRY_VERIFY(shown(QStringLiteral("callWaiting")));
    QVERIFY(!shown(QStringLiteral("incomingPanel")));
    QCOMPARE(text(QStringLiteral("waitingTag")), QStringLiteral("Call waiting · Calling Sales"));
    QCOMPARE(text(QStringLiteral("waitingConsequence")), QStringLiteral("Hold and answer puts Ann on hold."));
    QCOMPARE(text(QStringLiteral("holdAndAnswer")), QStringLiteral("Hold & answer"));
    QVERIFY(shown(QStringLiteral("endAndAnswer"))->isEnabled());
    saveShot(QStringLiteral("callwaiting"));
    darken();
    saveShot(QStringLiteral("callwaiting-dark"));

    // The current call goes on hold at the server first; only then is the offer answered.
    click(QStringLiteral("holdAndAnswer"));
    QTRY_VERIFY(call.entry()->isHeld());
    QTRY_COMPARE(call.api.requestsTo("POST", CallFixture::path(QStringLiteral("hold"))).size(), 1);
    QTRY_COMPARE(call.api.requestsTo("GET", CallFixture::path({}, second)).size(), 1);
}

void TestPhoneViews::callScreenRunsTheCall_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    // The rows lie on both sides of the 760 limit for the side column: 1000 and 820 show it, 700
    // does not. Dark is tried on one of them.
    QTest::newRow("wide-light") << QSize(1000, 700) << false;
    QTest::newRow("narrow-dark") << QSize(700, 640) << true;
    QTest::newRow("smallest-light") << QSize(820, 560) << false;
}

void TestPhoneViews::callScreenRunsTheCall()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    CallFixture &call = answeredRealCall();
    QTRY_COMPARE(call.stateOf(), QStringLiteral("active"));
    CallRecordingView recording;
    recording.recording = true;
    // Three views go with a call's recording, and just the first is filled. It says that the call
    // is being recorded, which is what brings up the badge.
    call.coordinator->control().setRecordings({{callId, {recording, std::nullopt, std::nullopt}}});
    // The button for leaving the screen is named after the section it leads back to, so with this
    // one it must read "Calls".
    m_shell.setSection(MacShell::Section::calls);
    m_shell.setShowingCall(true);
    show(QStringLiteral("CallScreen { anchors.fill: parent; coordinator: window.coordinator; shell: window.shell }"));
    m_window->resize(size);
    if (dark)
        darken();
    QTRY_COMPARE(text(QStringLiteral("callName")), QStringLiteral("Ann"));
    QCOMPARE(text(QStringLiteral("leaveCallScreen")), QStringLiteral("Calls"));
    QVERIFY(shown(QStringLiteral("recordingBadge")));
    QTRY_COMPARE(shown(QStringLiteral("callSideColumn")) != nullptr, size.width() >= 760);

    click(QStringLiteral("mute"));
    QTRY_VERIFY(call.entry()->muted);
    saveShot(QStringLiteral("screen-") + QString::fromLatin1(QTest::currentDataTag()));
    click(QStringLiteral("mute"));
    QTRY_VERIFY(!call.entry()->muted);
    // The walk by keyboard is done once, at the size where a control is most likely to be pushed
    // out of reach.
    if (size == QSize(820, 560)) {
        // The window's smallest size: the keyboard reaches every control of the screen.
        checkRound(m_window.get(), m_window->contentItem(),
                   {QStringLiteral("leaveCallScreen"), QStringLiteral("shrinkCall"), QStringLiteral("mute"),
                    QStringLiteral("keypad"), QStringLiteral("hangUp")});
    }

    click(QStringLiteral("keypad"));
    QTRY_VERIFY(shown(QStringLiteral("keypadView")));
    click(QStringLiteral("key7"));
    QTRY_COMPARE_WITH_TIMEOUT(call.media.dtmf().size(), 1, 5000);
    saveShot(QStringLiteral("screen-keypad-") + QString::fromLatin1(QTest::currentDataTag()));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!shown(QStringLiteral("keypadView")));

    // Shrinking leaves the call in the bar; End call ends it.
    click(QStringLiteral("shrinkCall"));
    // The window holds nothing but the call screen, and no code here hides it when the flag falls.
    // So the screen's own hang-up can still be clicked after shrinking.
    QVERIFY(!m_shell.showingCall());
    QCOMPARE(call.stateOf(), QStringLiteral("active"));
    click(QStringLiteral("hangUp"));
    QTRY_COMPARE(call.hangupBody().isEmpty(), false);
    QTRY_COMPARE(call.stateOf(), QStringLiteral("ended"));
}

void TestPhoneViews::parkFromTheBar_data()
{
    QTest::addColumn<bool>("pad");
    QTest::addColumn<QJsonObject>("body");
    // The rows differ in the request: a slot from the pad is named in the body, while the plain
    // Park button sends an empty object and leaves the slot to the server.
    QTest::newRow("a free slot of the pad") << true << QJsonObject{{u"slot"_qs, 3}};
    QTest::newRow("the Park button, any slot") << false << QJsonObject{};
}

void TestPhoneViews::parkFromTheBar()
{
    QFETCH(bool, pad);
    QFETCH(QJsonObject, body);
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"));
    MobileCallingOptions withSlots = options(true, {line(QStringLiteral("L1"), QStringLiteral("204"))});
    // Six slots give the numbers 701 to 706, so there must be a key for 706 and none for 707.
    withSlots.park_slots = 6;
    call.coordinator->registration().setOptions(withSlots);
    call.api.route("POST", call.path(u"park"_qs), StubResponse::data(call.call(u"ended"_qs)));
    ParkedStandIn parked;
    // Slot 2 is taken, by a call parked 65 seconds ago. Its line starts with "Parked 1:0", which
    // holds from 1:05 to 1:09.
    parked.parked = {parkedBo(2, 65)};
    showDock(&parked);

    if (pad) {
        click(QStringLiteral("parkInSlot"));
        QTRY_VERIFY(shown(QStringLiteral("parkPad")));
        // Opening the pad reads the parked calls once, and the end of the park reads them again.
        // That makes 2 for the pad and 1 for the button, which opens no pad.
        QCOMPARE(parked.refreshes, 1);
        QCOMPARE(text(QStringLiteral("parkStatus-701")), QStringLiteral("Free"));
        QVERIFY(text(QStringLiteral("parkStatus-702")).startsWith(QStringLiteral("Parked 1:0")));
        QVERIFY(!shown(QStringLiteral("parkIn-702"))->isEnabled());
        QVERIFY(shown(QStringLiteral("parkIn-706")));
        QVERIFY(!shown(QStringLiteral("parkIn-707")));
        saveShots(QStringLiteral("parkpad"));
        // The slot taken, and a slot the account does not have, park nowhere.
        typeKeys(QStringLiteral("27"));
        // That nothing was sent cannot be waited for, so the test gives a wrong request 200 ms to
        // turn up. The keys were 2, which is taken, and 7, which does not exist; the 3 that
        // follows is free.
        QTest::qWait(200);
        QVERIFY(call.api.requestsTo("POST", call.path(u"park"_qs)).isEmpty());
        QVERIFY(shown(QStringLiteral("parkPad")));
        typeKeys(QStringLiteral("3"));
    } else {
        click(QStringLiteral("park"));
    }
    QTRY_COMPARE(call.bodies("POST", call.path(u"park"_qs)), QList<QJsonObject>{body});
    QVERIFY(!shown(QStringLiteral("parkPad")));
    // The parked calls are read again once the park has ended.
    QTRY_COMPARE(parked.refreshes, pad ? 2 : 1);
}

void TestPhoneViews::transferPickerHandsTheCallOn_data()
{
    QTest::addColumn<bool>("talkFirst");
    QTest::newRow("blind") << false;
    QTest::newRow("with consultation") << true;
}

void TestPhoneViews::transferPickerHandsTheCallOn()
{
    QFETCH(bool, talkFirst);
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"));
    // Signing in bound the coordinator afresh; the call's calling record places the next call.
    call.coordinator->registration().setDevice(call.device());
    StubApiServer &server = call.api;
    server.route(
        "GET", u"extension-directory"_qs,
        StubResponse::data(QJsonArray{
            QJsonObject{{u"id"_qs, u"e1"_qs}, {u"number"_qs, u"204"_qs}, {u"display_name"_qs, u"Bo Chen"_qs}},
            QJsonObject{{u"id"_qs, u"e2"_qs}, {u"number"_qs, u"205"_qs}, {u"display_name"_qs, u"Cy Diaz"_qs}}}));
    server.route("GET", u"tenants/t1/ring-groups"_qs,
                 StubResponse::data(QJsonArray{QJsonObject{{u"id"_qs, u"g1"_qs},
                                                           {u"name"_qs, u"Sales"_qs},
                                                           {u"number"_qs, u"600"_qs},
                                                           {u"strategy"_qs, u"simultaneous"_qs},
                                                           {u"destinations"_qs, QJsonArray{}}}}));
    server.route("GET", u"tenants/t1/conference-rooms"_qs, StubResponse::data(QJsonArray{}));
    // Extension 204 names the voicemail box b1, and the next route gives that box its number. 205
    // is not in this list, so it gets no voicemail button.
    server.route("GET", u"tenants/t1/extensions"_qs,
                 StubResponse::data(QJsonArray{QJsonObject{
                     {u"number"_qs, u"204"_qs}, {u"voicemail_enabled"_qs, true}, {u"voicemail_id"_qs, u"b1"_qs}}}));
    server.route("GET", u"tenants/t1/voicemail-boxes"_qs,
                 StubResponse::data(QJsonArray{QJsonObject{{u"id"_qs, u"b1"_qs}, {u"number"_qs, u"8204"_qs}}}));
    showDock();

    click(QStringLiteral("transfer"));
    QTRY_VERIFY(shown(QStringLiteral("transferPicker")));
    QVERIFY(testEveryModel(m_window.get()).contains(u"ostrane::TransferRowsModel"_qs));
    QTRY_VERIFY(shown(QStringLiteral("transferTo-204")));
    QTRY_VERIFY(shown(QStringLiteral("voicemailTo-204")));
    QVERIFY(!shown(QStringLiteral("voicemailTo-205")));
    // Ring group 600 is offered for a transfer but not for talking first.
    QVERIFY(!shown(QStringLiteral("talkFirst-600")));
    if (!talkFirst)
        saveShots(QStringLiteral("transferpicker"));
    if (!talkFirst) {
        const QSize size = m_window->size();
        m_window->resize(820, 560);
        // Walked in the smallest window, with the full list still up, because the search below
        // shortens it. The former size is put back for the steps that follow.
        checkRound(m_window.get(), shown(QStringLiteral("transferPicker")),
                   {QStringLiteral("transferSearch"), QStringLiteral("voicemailTo-204"),
                    QStringLiteral("transferTo-204"), QStringLiteral("transferTo-205")});
        m_window->resize(size);
    }
    // The search narrows the list; a query that matches nothing says so.
    click(QStringLiteral("transferSearch"));
    typeKeys(QStringLiteral("zz"));
    QTRY_COMPARE(text(QStringLiteral("transferStatus")),
                 QStringLiteral("Nothing matches “zz”. Type a whole number to call it."));
    // Two presses clear "zz" before the next query is typed; with one left over, "bo" would match
    // nobody.
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    typeKeys(QStringLiteral("bo"));
    QTRY_VERIFY(!shown(QStringLiteral("transferTo-205")));

    if (!talkFirst) {
        server.route("POST", call.path(u"transfer"_qs), StubResponse::data(call.call(u"ended"_qs)));
        click(QStringLiteral("transferTo-204"));
        QTRY_VERIFY(!shown(QStringLiteral("transferPicker")));
        // A blind transfer names the target by number in a single request. The call need not be
        // held first, so this row ends here.
        QTRY_COMPARE(call.bodies("POST", call.path(u"transfer"_qs)), (QList<QJsonObject>{{{u"to"_qs, u"204"_qs}}}));
        return;
    }

    // Talk first holds the call and places the consultation call, which names it.
    server.route("POST", call.path(u"hold"_qs), StubResponse::data(call.call(u"active"_qs)));
    // The server turns the consultation call down. The test needs the request alone, since it adds
    // the talking call by hand further on.
    server.route("POST", u"calls"_qs, ControlFixture::apiError(422));
    click(QStringLiteral("talkFirst-204"));
    QTRY_VERIFY(!shown(QStringLiteral("transferPicker")));

    QTRY_COMPARE(server.requestsTo("POST", u"calls"_qs).size(), 1);
    const QJsonObject placed = call.bodies("POST", u"calls"_qs).first();
    QCOMPARE(placed.value(u"to"_qs).toString(), QStringLiteral("204"));
    // consult_for carries the ID of the first call, which tells the server whom the new call is
    // about.
    QCOMPARE(placed.value(u"consult_for"_qs).toString(), callId);
    QTRY_VERIFY(call.entry()->isHeld());

    // Once the consultation call talks, the bar completes the transfer into it.
    call.addCall(test::otherCallId, QStringLiteral("Bo Chen"), callId);
    // The call just added names the first one as the call it consults for. That tie is what makes
    // the bar offer to complete or cancel instead of showing two unrelated calls.
    QTRY_VERIFY(shown(QStringLiteral("completeTransfer")));
    QCOMPARE(text(QStringLiteral("cancelConsult")), QStringLiteral("Cancel, back to Ann"));
    saveShot(QStringLiteral("callbar-consulting"));
    server.route("POST", call.path(u"transfer"_qs), StubResponse::data(call.call(u"ended"_qs)));
    click(QStringLiteral("completeTransfer"));
    // Here the transfer names the consultation call by its ID, where the blind one named a number.
    QTRY_COMPARE(call.bodies("POST", call.path(u"transfer"_qs)),
                 (QList<QJsonObject>{{{u"consult_call_id"_qs, test::otherCallId}}}));
}

void TestPhoneViews::recordingStartsAndStops()
{
    ControlFixture &call = controlledCall();
    CallRecordingView offered;
    // The recording is offered but not running, and it may be started. Without can_start there
    // would be no Record button to click.
    offered.shown = true;
    offered.recording = false;
    offered.can_start = true;
    call.coordinator->control().setRecordings({{callId, {offered, std::nullopt, std::nullopt}}});
    // The server's answer after the start. can_restart is false, and it is this that makes
    // stopping ask first.
    const QJsonObject running{{u"shown"_qs, true},        {u"recording"_qs, true},  {u"paused"_qs, false},
                              {u"can_change"_qs, true},   {u"can_start"_qs, false}, {u"can_restart"_qs, false},
                              {u"started_by_me"_qs, true}};
    // The answer is held back for 300 ms so that the spinner is up long enough to be seen.
    call.api.route("POST", call.path(u"recording"_qs), StubResponse::data(running).withDelay(300));
    showDock();

    click(QStringLiteral("record"));
    // A spinner while the change is on its way, then the running recording's menu.
    QTRY_VERIFY(shown(QStringLiteral("recordingPending")));
    QTRY_VERIFY(shown(QStringLiteral("recordingMenu")));
    QCOMPARE(call.bodies("POST", call.path(u"recording"_qs)), (QList<QJsonObject>{{{u"action"_qs, u"start"_qs}}}));
    saveShot(QStringLiteral("callbar-recording"));

    // This recording cannot start again: stopping asks first, and Cancel leaves it running.
    pickRow(QStringLiteral("recordingMenu"), 1);
    QTRY_VERIFY(shown(QStringLiteral("confirmStopRecording")));
    click(QStringLiteral("cancelStopRecording"));
    QTRY_VERIFY(!shown(QStringLiteral("confirmStopRecording")));
    // Still the one request from the start: neither choosing Stop nor cancelling the question has
    // sent anything.
    QCOMPARE(call.api.requestsTo("POST", call.path(u"recording"_qs)).size(), 1);

    // The same answer with the recording off, put on the route before the second attempt so that
    // the stop finds it.
    QJsonObject stopped = running;
    stopped.insert(u"recording"_qs, false);
    call.api.route("POST", call.path(u"recording"_qs), StubResponse::data(stopped));
    pickRow(QStringLiteral("recordingMenu"), 1);
    QTRY_VERIFY(shown(QStringLiteral("confirmStopRecording")));
    click(QStringLiteral("confirmStopRecording"));
    QTRY_COMPARE(call.bodies("POST", call.path(u"recording"_qs)).size(), 2);
    QCOMPARE(call.bodies("POST", call.path(u"recording"_qs)).last(), (QJsonObject{{u"action"_qs, u"stop"_qs}}));
    // Nothing runs any more and the recording cannot be started again, so the menu must go.
    QTRY_VERIFY(!shown(QStringLiteral("recordingMenu")));
}

void TestPhoneViews::mergeShowsTheRoom()
{
    ControlFixture &call = controlledCall();
    call.addCall(test::otherCallId, QStringLiteral("Bob"));
    // Which of the two calls is in front is for the coordinator to say, so the test asks and works
    // out the other one. The routes and object names below depend on it.
    const QString shownId = call.coordinator->shownCall()->id;
    const QString otherId = shownId == callId ? test::otherCallId : callId;
    // The answer to the merge is the shown call with a conference ID added. From that ID the
    // coordinator knows which room to read next.
    QJsonObject inRoom = call.call(u"active"_qs, shownId);
    inRoom.insert(u"conference_id"_qs, u"room-9"_qs);
    call.api.route("POST", call.path(u"conference"_qs, shownId), StubResponse::data(inRoom));
    // After the merge the other call reads as ended, since it has gone into the room.
    call.api.route("GET", call.path({}, otherId), StubResponse::data(call.call(u"ended"_qs, otherId)));
    call.api.route("GET", u"conferences/room-9"_qs, StubResponse::data(weeklySync(false)));
    showDock();

    click(QStringLiteral("transfer"));
    QTRY_VERIFY(shown(QStringLiteral("transferPicker")));
    QVERIFY(testEveryModel(m_window.get()).contains(u"ostrane::OtherCallsModel"_qs));
    QTRY_VERIFY2(shown(QStringLiteral("merge-") + otherId),
                 qPrintable(shownId + QStringLiteral(" with ") + call.stateOf(otherId) + u' ' + call.stateOf(shownId)));
    QVERIFY(shown(QStringLiteral("join-") + otherId));
    click(QStringLiteral("merge-") + otherId);
    // The request goes to the shown call's path and names the other one in the body. The wrong way
    // round would fail on the path as well.
    QTRY_COMPARE(call.bodies("POST", call.path(u"conference"_qs, shownId)),
                 (QList<QJsonObject>{{{u"merge_call_id"_qs, otherId}}}));

    // The bar becomes the room's console: its name, the member stack and the participants.
    QTRY_COMPARE(text(QStringLiteral("callName")), QStringLiteral("Weekly sync"));
    QTRY_VERIFY(shown(QStringLiteral("showParticipants")));
    QVERIFY(shown(QStringLiteral("hostControls")));
    // The call has become a room, so Transfer gives way to the host controls.
    QVERIFY(!shown(QStringLiteral("transfer")));
    click(QStringLiteral("showParticipants"));
    QTRY_VERIFY(shown(QStringLiteral("participant-2")));
    QCOMPARE(text(QStringLiteral("participantState-2")), QStringLiteral("talking"));
    // Member 1 is the person, who gets no menu on their own row.
    QVERIFY(!shown(QStringLiteral("participantMenu-1")));
    saveShots(QStringLiteral("callbar-room"));

    // A host action goes to the room; the room is read again every 3 seconds meanwhile.
    call.api.route("POST", u"conferences/room-9/mute-others"_qs, StubResponse::data(QJsonValue::Null));
    pickRow(QStringLiteral("hostControls"), 0);
    QTRY_COMPARE(call.api.requestsTo("POST", u"conferences/room-9/mute-others"_qs).size(), 1);
    // Counts the reads so far and waits for one more. The limit of 5 seconds leaves room for a
    // full round of 3.
    const qsizetype reads = call.api.requestsTo("GET", u"conferences/room-9"_qs).size();
    QTRY_VERIFY_WITH_TIMEOUT(call.api.requestsTo("GET", u"conferences/room-9"_qs).size() > reads, 5000);
}

void TestPhoneViews::voicemailDropLeavesTheCall()
{
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"), {u"hosted_pbx"_qs});
    makeOutgoing(*call.coordinator);
    StubApiServer &server = call.api;
    // Three files for three cases: B10 with a length, one with neither name nor phone audio, shown
    // as "Untitled", and b2 without a length. They are sent in an order that is not the one
    // expected on screen.
    server.route("GET", u"tenants/t1/audio-files"_qs,
                 StubResponse::data(QJsonArray{audioFile(u"f1"_qs, u"B10"_qs, u"phone/f1"_qs, 75),
                                               audioFile(u"f2"_qs, u""_qs, QJsonValue::Null, QJsonValue::Null),
                                               audioFile(u"f3"_qs, u"b2"_qs, u"phone/f3"_qs, QJsonValue::Null)}));
    // The first attempt is refused while the recording is being converted; the route is changed
    // later for the attempt that works.
    server.route("POST", call.path(u"voicemail-drop/prepare"_qs),
                 ControlFixture::apiError(422, u"not_ready"_qs, u"That recording is still converting."_qs));
    showDock();

    // The files are read when the control shows, and again at every opening of the picker.
    const QString files = u"tenants/t1/audio-files"_qs;
    QTRY_VERIFY(!server.requestsTo("GET", files).isEmpty());
    // The count is taken before the click, as the number of reads up to now is not fixed. Opening
    // the picker must then add at least one.
    const qsizetype reads = server.requestsTo("GET", files).size();
    click(QStringLiteral("voicemailDrop"));
    QTRY_VERIFY(server.requestsTo("GET", files).size() > reads);
    QTRY_VERIFY(shown(QStringLiteral("dropRecording-b2")));
    // By name, digits by their value; the file without phone audio cannot be chosen.
    const auto top = [this](const QString &name) { return shown(name)->mapToScene({0, 0}).y(); };
    // A plain comparison of text would put "B10" before "b2". Here the case does not count and 2
    // comes before 10, so b2 stands first.
    QTRY_VERIFY(top(u"dropRecording-b2"_qs) < top(u"dropRecording-B10"_qs));
    QTRY_VERIFY(top(u"dropRecording-B10"_qs) < top(u"dropRecording-Untitled"_qs));
    QCOMPARE(text(u"dropLength-B10"_qs), u"1:15"_qs);
    QCOMPARE(text(u"dropLength-Untitled"_qs), u"No phone audio"_qs);
    QVERIFY(!shown(u"dropRecording-Untitled"_qs)->isEnabled());
    QVERIFY(!shown(u"dropAndLeave"_qs));

    // A refusal says why, in place of the Drop button.
    click(u"dropRecording-b2"_qs);
    QTRY_COMPARE(text(u"dropProblem"_qs), u"That recording is still converting."_qs);
    QVERIFY(!shown(u"dropAndLeave"_qs));
    saveShot(u"drop-problem"_qs);

    // "Drop" waits for the recording to be ready for this call, then leaves the call.
    server.route(
        "POST", call.path(u"voicemail-drop/prepare"_qs),
        StubResponse::data(QJsonObject{{u"version"_qs, u"v7"_qs}, {u"name"_qs, u"B10"_qs}, {u"seconds"_qs, 75}})
            .withDelay(400));
    click(u"dropRecording-B10"_qs);
    // The button is there at once but disabled, and the answer, 400 ms late, enables it. Both
    // moments are checked, so an answer without a delay would make this test unsteady.
    QTRY_VERIFY(shown(u"dropAndLeave"_qs));
    QVERIFY(!shown(u"dropAndLeave"_qs)->isEnabled());
    QVERIFY(!shown(u"dropProblem"_qs));
    QTRY_VERIFY(shown(u"dropAndLeave"_qs)->isEnabled());
    saveShots(u"drop-ready"_qs);
    // The requests add up: f3 for the refused b2, then f1 for B10. Neither was asked for twice.
    QCOMPARE(call.bodies("POST", call.path(u"voicemail-drop/prepare"_qs)),
             (QList<QJsonObject>{{{u"audio_file_id"_qs, u"f3"_qs}}, {{u"audio_file_id"_qs, u"f1"_qs}}}));

    server.route("POST", call.path(u"voicemail-drop"_qs), StubResponse::data(call.call(u"ended"_qs)));
    click(u"dropAndLeave"_qs);
    QTRY_VERIFY(!shown(u"dropPicker"_qs));
    // The version from the preparation goes back with the drop, so the server can tell which
    // prepared recording is meant.
    QTRY_COMPARE(call.bodies("POST", call.path(u"voicemail-drop"_qs)),
                 (QList<QJsonObject>{{{u"audio_file_id"_qs, u"f1"_qs}, {u"version"_qs, u"v7"_qs}}}));
}

void TestPhoneViews::callScreenNotes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1000, 700);
    // Below 760 the side column gives way to panes. The window is also taller, which leaves them
    // room under the call.
    QTest::newRow("narrow") << QSize(700, 860);
}

void TestPhoneViews::callScreenSideKnowsTheCaller_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestPhoneViews::callScreenSideKnowsTheCaller()
{
    QFETCH(bool, dark);
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"));
    m_shell.setSection(MacShell::Section::calls);
    StubApiServer &server = call.api;
    server.route("GET", call.path(u"notes"_qs), StubResponse::data(QJsonArray{}));
    // A saved contact with the caller's number among two, and two earlier calls from it.
    server.route("GET", u"tenants/t1/contacts"_qs,
                 StubResponse::data(QJsonArray{contactJson(
                     u"k1"_qs, u"Ann Lee"_qs,
                     QJsonArray{numberJson(u"n1"_qs, u"+15557770000"_qs), numberJson(u"n2"_qs, u"+15551230000"_qs)}, 1,
                     QJsonObject{{u"notes"_qs, u"Prefers mornings."_qs}})}));
    // The start time is counted back from now and replaces the one from callJson(), so the calls
    // are one and three days old whenever the test runs.
    const auto earlier = [](const QString &id, int daysAgo, int talk) {
        QJsonObject record = callJson(id, u"+15551230000"_qs, 0, talk);
        record.insert(u"start_time"_qs, QDateTime::currentDateTimeUtc().addDays(-daysAgo).toString(Qt::ISODate));
        return record;
    };
    server.route("GET", u"call-history"_qs,
                 pageJson(QJsonArray{earlier(u"h1"_qs, 1, 65), earlier(u"h2"_qs, 3, 0)}, 1, 2, 1).withDelay(300));
    // Filled before the window is made, so the contact is known as soon as the screen gets the
    // store. It reads through the session, which is why the sign-in comes first.
    ContactsStore contacts(&m_calls->session());
    await(contacts.refresh());
    QCOMPARE(contacts.visibleContacts().size(), 1);
    m_shell.setShowingCall(true);
    show(
        QStringLiteral("CallScreen { objectName: \"callScreen\"; anchors.fill: parent; coordinator: window.coordinator;"
                       " shell: window.shell; session: window.session }"));
    m_window->resize(1000, 700);
    if (dark)
        darken();
    // The store is not among the properties show() passes in, so it is set on the finished screen,
    // found by its objectName.
    QVERIFY(
        m_window->findChild<QQuickItem *>(u"callScreen"_qs)->setProperty("contacts", QVariant::fromValue(&contacts)));

    QTRY_COMPARE(text(u"contactName"_qs), u"Ann Lee"_qs);
    QVERIFY(shown(u"openContact"_qs));
    // Both numbers are listed; the one calling is marked.
    QTRY_VERIFY(shown(u"contactNumber-n1"_qs));
    QVERIFY(shown(u"contactNumber-n2"_qs));
    // The contact has two numbers, and the call comes from the second. The mark is looked for
    // inside each row, since a search of the whole window would not say which row has it.
    QVERIFY(everyShown(u"onThisCall"_qs, shown(u"contactNumber-n1"_qs)).isEmpty());
    QCOMPARE(everyShown(u"onThisCall"_qs, shown(u"contactNumber-n2"_qs)).size(), 1);
    // The earlier calls arrive after their read: newest first, asked by the caller's number.
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"earlier-call-h1"_qs), 5000);
    QVERIFY(shown(u"earlier-call-h2"_qs));
    // Laid out on the next polish: the newer call stands first.
    QTRY_VERIFY(shown(u"earlier-call-h1"_qs)->mapToScene(QPointF()).y()
                < shown(u"earlier-call-h2"_qs)->mapToScene(QPointF()).y());
    const QList<RecordedRequest> asked = server.requestsTo("GET", u"call-history"_qs);
    QCOMPARE(asked.size(), 1);
    // The caller's +15551230000 is asked for as 5551230000, without the plus and the country code.
    QVERIFY2(asked.first().query.contains(u"q=5551230000"_qs), qPrintable(asked.first().query));
    saveShot(u"screen-side-"_qs + QString::fromLatin1(QTest::currentDataTag()));

    // "Open" leaves the call screen for the contact.
    click(u"openContact"_qs);
    QTRY_VERIFY(!m_shell.showingCall());
    QCOMPARE(m_shell.section(), std::optional(MacShell::Section::contacts));
    QVERIFY(m_shell.contactRequest());
    // The request names the contact by ID, and the section has changed as well; both are needed to
    // land on the right one.
    QCOMPARE(m_shell.contactRequest()->id, u"k1"_qs);
}

void TestPhoneViews::callScreenNotes()
{
    QFETCH(QSize, size);
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"));
    StubApiServer &server = call.api;
    server.route("GET", call.path(u"notes"_qs), StubResponse::data(QJsonArray{}));
    showScreen(size);
    QTRY_COMPARE(server.requestsTo("GET", call.path(u"notes"_qs)).size(), 1);
    // The two layouts shut each other out: a side column from 760 up, otherwise the panes. Both
    // are checked in each row, so that neither shows beside the other.
    QCOMPARE(shown(u"callSideColumn"_qs) != nullptr, size.width() >= 760);
    QCOMPARE(shown(u"sidePanes"_qs) != nullptr, size.width() < 760);
    if (size.width() >= 760) {
        QCOMPARE(text(u"contactName"_qs), u"Ann"_qs);
        // No contacts were given to this screen, so the caller's name comes from the call and
        // there is nothing to open.
        QCOMPARE(text(u"contactSubtitle"_qs), u"Not in your contacts"_qs);
        QVERIFY(!shown(u"openContact"_qs));
    }

    // Ctrl+Return adds the trimmed note; the list is read again and the box empties.
    const QJsonObject added = callNote(u"n1"_qs, u"Gate code 4411"_qs);
    // Both routes change before the note is typed: the POST answers with the stored note, and the
    // next read of the list contains it.
    server.route("POST", call.path(u"notes"_qs), StubResponse::data(added));
    server.route("GET", call.path(u"notes"_qs), StubResponse::data(QJsonArray{added}));
    click(u"noteField"_qs);
    typeKeys(u" Gate code 4411"_qs);
    // "Gate code 4411" has 14 characters. The space typed before it is not counted, just as it is
    // left out of the note that is sent.
    QCOMPARE(text(u"noteCounter"_qs), u"14 / 2,000"_qs);
    // Return alone starts a new line and must send nothing, which the wait gives time to show. The
    // Backspace below takes that line away again.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTest::qWait(200);
    QVERIFY(server.requestsTo("POST", call.path(u"notes"_qs)).isEmpty());
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    QTest::keyClick(m_window.get(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(call.bodies("POST", call.path(u"notes"_qs)),
                 (QList<QJsonObject>{{{u"body"_qs, u"Gate code 4411"_qs}}}));
    QTRY_VERIFY(shown(u"callNote"_qs));
    QTRY_COMPARE(text(u"noteField"_qs), QString());
    QVERIFY(!shown(u"addNote"_qs)->isEnabled());
    saveShots(u"screen-notes-"_qs + QString::fromLatin1(QTest::currentDataTag()));

    // A refused note keeps the draft and says why.
    server.route("POST", call.path(u"notes"_qs), ControlFixture::apiError(422, u"refused"_qs, u"Notes are off."_qs));
    click(u"noteField"_qs);
    typeKeys(u"Call back"_qs);
    click(u"addNote"_qs);
    QTRY_COMPARE(text(u"noteError"_qs), u"Notes are off."_qs);
    QCOMPARE(text(u"noteField"_qs), u"Call back"_qs);
    // One request for the note that was stored and one for the refused one, so the refusal did not
    // lead to a second try.
    QCOMPARE(server.requestsTo("POST", call.path(u"notes"_qs)).size(), 2);
    if (size.width() >= 760)
        return;

    // The narrow screen's other panes, one at a time.
    const auto tab = [this](const QString &title) -> QQuickItem * {
        // The tabs have no object names the test could use, so they are found by their titles, and
        // null is returned when there is none.
        for (QQuickItem *item : shown(u"sidePanes"_qs)->childItems()) {
            if (item->property("text").toString() == title)
                return item;
        }
        return nullptr;
    };
    // Notes are the pane shown at first. Their absence is the sign that the clicked tab has taken
    // over, and the last one, Earlier, is still up when the loop ends.
    for (const QString &pane : {u"Contact"_qs, u"Earlier"_qs}) {
        QQuickItem *item = tab(pane);
        QVERIFY2(item, qPrintable(pane));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        QTRY_VERIFY(!shown(u"callNotes"_qs));
        saveShot(u"screen-pane-"_qs + pane.toLower());
    }
    QVERIFY(shown(u"earlierList"_qs));
}

void TestPhoneViews::roomBarActsOnTheRoom()
{
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"));
    StubApiServer &server = call.api;
    // The room is locked, so the button must read "Unlock" and send the unlock request.
    server.route("GET", u"conferences/room-9"_qs, StubResponse::data(weeklySync(true)));
    server.route(
        "GET", u"me/conference"_qs,
        StubResponse::data(QJsonObject{
            {u"id"_qs, u"line-1"_qs},
            {u"extension"_qs, u"800"_qs},
            {u"participant_pin"_qs, u"4411"_qs},
            {u"host_pin"_qs, u"9900"_qs},
            {u"bridge_numbers"_qs, QJsonArray{QJsonObject{{u"id"_qs, u"b1"_qs}, {u"number"_qs, u"+14155550123"_qs}}}},
            {u"menu_keys"_qs, QJsonArray{}},
            {u"feature_code"_qs, u"*88"_qs},
            {u"rooms"_qs, QJsonArray{}}}));
    for (const QString &action : {u"mute-others"_qs, u"unmute-all"_qs, u"unlock"_qs})
        server.route("POST", u"conferences/room-9/"_qs + action, StubResponse::data(QJsonValue::Null));
    // Just the room's ID is given here. Name, members and lock come from the read of the
    // conference, so the checks below wait for that.
    call.coordinator->control().setRooms({{callId, u"room-9"_qs}});
    showScreen(QSize(1000, 900));

    QTRY_VERIFY(shown(u"roomBar"_qs));
    // Once the room has been read the stage shows it, and its lock.
    QTRY_COMPARE(text(u"memberCount"_qs), u"2 participants"_qs);
    QCOMPARE(text(u"callName"_qs), u"Weekly sync"_qs);
    QVERIFY(shown(u"participant-2"_qs));
    QVERIFY(shown(u"lockedBadge"_qs));
    QTRY_COMPARE(text(u"lockRoom"_qs), u"Unlock"_qs);
    // The number is formatted and followed by the extension from the same answer: +14155550123
    // with 800 reads "(415) 555-0123, then 800".
    QTRY_COMPARE(text(u"dialIn-b1"_qs), u"(415) 555-0123, then 800"_qs);
    QCOMPARE(text(u"participantPin"_qs), u"4411"_qs);
    QCOMPARE(text(u"coworkersDial"_qs), u"Coworkers can also dial *88 from any phone on the account."_qs);
    // A room has no single caller, so the parts about a contact and the notes must be absent.
    QVERIFY(!shown(u"contactSection"_qs));
    QVERIFY(!shown(u"callNotes"_qs));
    saveShots(u"screen-room"_qs);

    // Three clicks in a row without waiting for the answers: the buttons must not block one
    // another.
    click(u"muteOthers"_qs);
    click(u"unmuteAll"_qs);
    click(u"lockRoom"_qs);
    for (const QString &action : {u"mute-others"_qs, u"unmute-all"_qs, u"unlock"_qs})
        QTRY_COMPARE(server.requestsTo("POST", u"conferences/room-9/"_qs + action).size(), 1);
    // No lock request may have gone out beside the unlock, which a button that misread the room's
    // state would send.
    QVERIFY(server.requestsTo("POST", u"conferences/room-9/lock"_qs).isEmpty());
}

// The class is declared in this .cpp with Q_OBJECT, so its generated .moc has to be included after
// it.
OSTRANE_TEST_MAIN(TestPhoneViews)
#include "tst_PhoneViews.moc"
