#include "AppControlNames.h"
#include "support/BuildPaths.h"
#include "support/QuietPeriod.h"
#include "support/app/AccessibleTree.h"
#include "support/app/AppProcess.h"
#include "support/app/DisplayDriver.h"
#include "support/app/StandInProcess.h"
#include "support/audio/PrivateSoundServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <memory>

using namespace ostrane::test;

namespace {

const QString kRoadUsername = QStringLiteral("maya@harbour-dental.test");
const QString kRoadPassword = QStringLiteral("stand-in 2026");
const QString kSpeaker = QStringLiteral("e2e_speaker");
/// The number typed into the dial field, and the one that calls in.
const QString kDialled = QStringLiteral("+15205550199");
const QString kCaller = QStringLiteral("+16025550142");
/// dBFS: the far side's tone and the test microphone's sine play at about -10.
constexpr double kAudible = -40;
constexpr int kCallWaitMs = 20000;
/// From the server's return to the end of a call it no longer has: its next read of the call,
/// every 5 s while the room reconnects, and the end.
constexpr int kForgottenCallEndsMs = 10000;
/// Tab presses from the call screen's Mute to its Keypad: Hold between them.
constexpr int kTabsToKeypad = 2;
/// The calls of the seeded history.
constexpr int kSeededCalls = 3;
/// The seeded recorded call's row, as the history names it: the caller first, "recorded" last.
const QString kRecordedCaller = QStringLiteral("Priya Shah");
const QString kRecordedMark = QStringLiteral(", recorded");
/// The name of a play button: the recording's in a call's detail, a message's on the Voicemail
/// screen.
const QString kPlay = QStringLiteral("Play");
/// The caller of the seeded voicemail message, as its row is named.
const QString kMessageCaller = QStringLiteral("Tom Becker");
/// The shared contact the walk adds, and the account's contacts on the stand-in.
const QString kNewContact = QStringLiteral("Noor Haddad");
const QString kRenamedContact = QStringLiteral("Noor Haddad-Lane");
const QString kContacts = QStringLiteral("tenants/t-harbour/contacts");
/// The dial field, the sign-in form's first field and the account menu's one control, as
/// they are named.
const QString kDialField = QStringLiteral("Name, number or extension");
const QString kSignOut = QStringLiteral("Sign out");
/// The quick-jump panel's search field, as it is named.
const QString kJumpField = QStringLiteral("Name, number, thread or section");
/// The window's smallest size, where the walk looks at each screen.
constexpr QSize kSmallest(820, 560);
constexpr QSize kUsual(1180, 760);
/// Presses of one key that reach any control of a screen, when the walk looks for one.
constexpr int kMostPresses = 24;

} // namespace

/// The main road through the real app binary against the stand-in provider program, as a person
/// walks it under a real X server with the keyboard: sign in by typing, turn calling on in the
/// setup sheet, place a call by typing a number, hear the far side and be heard, send keypad
/// digits, hold and resume, hang up, answer a call, find both calls first in the history, open the
/// seeded recorded call and play its recording, play the seeded voicemail message, read the Team
/// screen and take its waiting caller, reply to a text, add a shared contact and rename it, and
/// close the quick jump with Escape from one of its rows; then, at the window's smallest size,
/// visit every section by its key, close a sheet, place a call that the server forgets as it
/// restarts, and sign out from the account menu, all by keyboard. At each keyboard step the walk checks where the
/// keyboard is, as a screen reader reads it. Controls without a key of their own are clicked where the accessibility
/// tree puts them, found by what they say. What happened is checked where it arrived: the stand-in's requests and its
/// `status`, and the private sound server, whose microphone is a sine and whose speaker the test records. The steps
/// build on each other and run in order.
class TestMainRoadEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void signsInByTyping();
    void turnsCallingOn();
    void placesACallHeardBothWays();
    void sendsDigitsHoldsAndResumes();
    void hangsUp();
    void answersAnIncomingCall();
    void findsTheCallsInTheHistory();
    void opensTheRecordedCall();
    void playsTheRecording();
    void playsTheVoicemailMessage();
    void showsTheTeamAsItIsNow();
    void takesTheWaitingCaller();
    void repliesToAText();
    void addsAndRenamesASharedContact();
    void jumpsAndEscapesFromARow();
    void visitsEverySectionByKeyboard();
    void endsACallTheRestartedServerNoLongerHas();
    void signsOutFromTheAccountMenu();

private:
    /// A screenshot named by the walk's step, the window's size and the theme.
    void shot(const QString &step, QSize size);
    /// Waits until the keyboard is on the control named `name`.
    void keyboardOn(const QString &name);
    /// Presses `key` until the keyboard reaches the control named `name`.
    void pressUntilOn(const QString &key, const QString &name);
    void screenshot(const QString &name);
    void press(const QString &keys) const;
    /// Presses Tab `count` times, then the keys.
    void tabThenPress(int count, const QString &keys) const;
    /// Waits until the stand-in prints a line starting with prefix after line `from`; its number.
    qsizetype standInSaid(const QString &prefix, qsizetype from = 0);
    /// The value of the stand-in's `status` line that starts with `name ` ("heard", "keypad").
    QString status(const QString &name);
    /// The shared contacts named `name` as the stand-in keeps them now.
    QList<QJsonObject> sharedContactsNamed(const QString &name);
    /// The level the far side hears of the app, dBFS.
    double farSideHears();
    /// The level the app plays on the speaker, dBFS.
    double speakerPlays();
    /// Both ends hear each other.
    void soundGoesBothWays();
    /// Whether the app has loaded a library whose file name starts with `library` (its memory map
    /// names the file behind the link: libnice.so.10.11.0).
    bool hasLoaded(const QString &library) const;
    /// Waits until the window shows a control that `match` takes, wherever the layout has put
    /// it, and clicks its middle.
    void clickOn(const AccessibleTree::Match &match, const QString &what);
    /// Waits until the speaker is quiet, clicks the play button that `play` takes, and checks
    /// that the stand-in is asked for the link and then for the audio at `audioPath`, and that
    /// the speaker plays it.
    void plays(const AccessibleTree::Match &play, const QString &linkRequest, const QString &audioPath);

    std::unique_ptr<PrivateSoundServer> m_sound;
    std::unique_ptr<StandInProcess> m_standIn;
    std::unique_ptr<AppProcess> m_app;
    std::unique_ptr<AccessibleTree> m_controls;
    quint64 m_window = 0;
    QString m_screens;
};

void TestMainRoadEndToEnd::initTestCase()
{
    if (!DisplayDriver::available())
        QSKIP("needs an X display; scripts/test.sh runs the tests under one");
    m_screens = buildPath(OSTRANE_SCREENSHOT_DIR) + QStringLiteral("/main-road");
    m_sound = std::make_unique<PrivateSoundServer>();
    if (!m_sound->isRunning())
        QSKIP(qPrintable(m_sound->problem()));
    QVERIFY(m_sound->addSpeaker(kSpeaker, QStringLiteral("Test speaker")) >= 0);
    QVERIFY(m_sound->addSteadyMicrophone(QStringLiteral("e2e_microphone"), QStringLiteral("Test microphone"), 300)
            >= 0);
    QVERIFY(m_sound->setDefaultSpeaker(kSpeaker));
    QVERIFY(m_sound->setDefaultMicrophone(QStringLiteral("e2e_microphone")));

    m_standIn = std::make_unique<StandInProcess>(buildPath(OSTRANE_STAND_IN_BINARY));
    QVERIFY2(m_standIn->start(), qPrintable(m_standIn->output()));
    QJsonObject bundle = m_standIn->bundle();
    // A namespace of its own, so the keychain items are this run's alone.
    bundle.insert(QStringLiteral("OstraneNamespace"),
                  u"test.ostrane.road-"_qs + QUuid::createUuid().toString(QUuid::Id128));
    m_app = std::make_unique<AppProcess>(buildPath(OSTRANE_APP_BINARY), bundle, m_standIn->caFile());
    QVERIFY2(m_app->isReady(), qPrintable(m_app->why()));
    QVERIFY(m_app->start(
        {u"QT_LOGGING_RULES=ostrane.app.*.info=true;ostrane.calling.*.debug=true;ostrane.coordinator.*.debug=true;ostrane.platform.*.debug=true"_qs,
         u"QT_QPA_PLATFORM=xcb"_qs, u"PULSE_SERVER="_qs + m_sound->address(),
         // The controls the walk clicks are found as a screen reader finds them.
         u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"_qs}));
    if (!m_app->waitForLog(QStringLiteral("showing signInScreen"))) {
        if (!m_app->isRunning() && m_app->exitCode() >= AppProcess::kNoNamespaceExit
            && m_app->exitCode() <= AppProcess::kNoNamespaceExit + 1)
            QSKIP("this machine gives no private mount namespace to trust the test authority in");
        QFAIL(qPrintable(u"no sign-in screen; the app said:\n"_qs + m_app->log()));
    }
    m_window = m_app->findWindow(QStringLiteral("Ostrane"));
    QVERIFY2(m_window, "the main window is not on the display");
    m_controls = std::make_unique<AccessibleTree>(m_app->processId());
    QVERIFY2(m_controls->isReady(), qPrintable(m_controls->why()));
}

void TestMainRoadEndToEnd::cleanup()
{
    if (QTest::currentTestFailed() && m_app && m_window) {
        DisplayDriver::screenshot(
            m_window, m_screens + u"/failed-"_qs + QString::fromLatin1(QTest::currentTestFunction()) + u".png"_qs);
        qWarning().noquote() << "the stand-in saw:\n" << m_standIn->output() << "\nthe app said:\n" << m_app->log();
    }
}

void TestMainRoadEndToEnd::cleanupTestCase()
{
    m_controls.reset();
    m_app.reset();
    m_standIn.reset();
    m_sound.reset();
}

void TestMainRoadEndToEnd::screenshot(const QString &name)
{
    QTest::qWait(400); // the new screen reaches the display
    QVERIFY(DisplayDriver::screenshot(m_window, m_screens + u'/' + name));
}

void TestMainRoadEndToEnd::shot(const QString &step, QSize size)
{
    screenshot(u"%1-%2x%3-light.png"_qs.arg(step).arg(size.width()).arg(size.height()));
}

void TestMainRoadEndToEnd::keyboardOn(const QString &name)
{
    const AccessibleTree::Element at = m_controls->waitForFocus(AccessibleTree::exactly(name));
    QVERIFY2(at.name == name && at.focused,
             qPrintable(u"the keyboard is on \"%1\" %2, not on \"%3\""_qs.arg(at.name, at.focused ? u"" : u"(nothing)",
                                                                              name)));
}

void TestMainRoadEndToEnd::pressUntilOn(const QString &key, const QString &name)
{
    QStringList passed;
    for (int i = 0; i < kMostPresses; ++i) {
        press(key);
        const AccessibleTree::Element at = m_controls->waitForFocus(AccessibleTree::exactly(name), 300);
        if (at.focused && at.name == name)
            return;
        passed += at.name;
    }
    QFAIL(qPrintable(u"%1 never reached \"%2\"; it went through: %3"_qs.arg(key, name, passed.join(u", "_qs))));
}

void TestMainRoadEndToEnd::press(const QString &keys) const
{
    QVERIFY(DisplayDriver::focus(m_window));
    QTest::qWait(300);
    QVERIFY(DisplayDriver::key(keys.split(u' ')));
}

void TestMainRoadEndToEnd::signsInByTyping()
{
    screenshot(QStringLiteral("01-sign-in.png"));
    keyboardOn(kUsernameField);
    QVERIFY(DisplayDriver::focus(m_window));
    // The window takes the keyboard a moment after the display gives it the focus: keys typed
    // before that go nowhere on a loaded machine.
    QTest::qWait(800);
    QVERIFY(DisplayDriver::type(kRoadUsername));
    QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));
    QVERIFY(DisplayDriver::type(kRoadPassword));
    QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));
    QVERIFY2(m_app->waitForLog(QStringLiteral("showing mainWindow")), qPrintable(m_app->log()));
    QVERIFY(m_standIn->waitForLine(QStringLiteral("POST auth/login")) >= 0);
    QVERIFY(m_standIn->waitForLine(QStringLiteral("GET calling/options")) >= 0);
    screenshot(QStringLiteral("02-main-window.png"));
}

void TestMainRoadEndToEnd::tabThenPress(int count, const QString &keys) const
{
    QStringList presses(count, QStringLiteral("Tab"));
    presses += keys.split(u' ');
    QVERIFY(DisplayDriver::focus(m_window));
    QVERIFY(DisplayDriver::key(presses));
}

qsizetype TestMainRoadEndToEnd::standInSaid(const QString &prefix, qsizetype from)
{
    const qsizetype line = m_standIn->waitForLine(prefix, kCallWaitMs, from);
    if (line < 0)
        qWarning().noquote() << "the stand-in never said" << prefix;
    return line;
}

QString TestMainRoadEndToEnd::status(const QString &name)
{
    const QString prefix = name + u' ';
    for (const QString &line : m_standIn->command({QStringLiteral("status")})) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

QList<QJsonObject> TestMainRoadEndToEnd::sharedContactsNamed(const QString &name)
{
    const QStringList answer = m_standIn->command({QStringLiteral("read"), kContacts});
    QList<QJsonObject> found;
    for (const QJsonValue contact : QJsonDocument::fromJson(answer.value(0).toUtf8()).array()) {
        if (contact.toObject().value(u"name").toString() == name)
            found.append(contact.toObject());
    }
    return found;
}

double TestMainRoadEndToEnd::farSideHears()
{
    bool ok = false;
    const double level = status(QStringLiteral("heard")).toDouble(&ok);
    return ok ? level : -200;
}

double TestMainRoadEndToEnd::speakerPlays()
{
    return m_sound->recordLevel(kSpeaker + QStringLiteral(".monitor"), 300).value_or(-200);
}

void TestMainRoadEndToEnd::soundGoesBothWays()
{
    double heard = -200;
    QVERIFY2(QTest::qWaitFor([&] { return (heard = farSideHears()) > kAudible; }, kCallWaitMs),
             qPrintable(u"the far side hears %1 dBFS"_qs.arg(heard)));
    double played = -200;
    QVERIFY2(QTest::qWaitFor([&] { return (played = speakerPlays()) > kAudible; }, kCallWaitMs),
             qPrintable(u"the speaker plays %1 dBFS"_qs.arg(played)));
}

bool TestMainRoadEndToEnd::hasLoaded(const QString &library) const
{
    QFile maps(u"/proc/%1/maps"_qs.arg(m_app->processId()));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QByteArray &line) {
        return QFileInfo(QString::fromUtf8(line.mid(line.lastIndexOf(' ') + 1))).fileName().startsWith(library);
    });
}

void TestMainRoadEndToEnd::turnsCallingOn()
{
    // Signed in and on the Phone screen, nothing on GStreamer is loaded: the media module comes
    // with the first call or recording.
    QVERIFY(hasLoaded(u"libQt6Quick.so"_qs));
    for (const QString &library :
         {u"ostrane_media.so"_qs, u"libnice.so"_qs, u"libgstwebrtc-1.0.so"_qs, u"libgstreamer-1.0.so"_qs})
        QVERIFY2(!hasLoaded(library), qPrintable(library + u" is loaded before the first call"_qs));
    press(QStringLiteral("ctrl+1"));
    screenshot(QStringLiteral("03-phone-off.png"));
    // After the sign-in the keyboard starts on the Phone pane's one control, "Set up…".
    keyboardOn(QStringLiteral("Set up…"));
    press(QStringLiteral("space"));
    screenshot(QStringLiteral("04-setup-sheet.png"));
    // In the sheet: the close button, the 911 acknowledgement (ticked), the two switches,
    // Cancel, then "Turn on".
    tabThenPress(2, QStringLiteral("space"));
    tabThenPress(4, QStringLiteral("space"));
    QVERIFY2(standInSaid(QStringLiteral("POST calling/endpoints")) >= 0, qPrintable(m_standIn->output()));
    QVERIFY2(standInSaid(QStringLiteral("* attach endpoint:")) >= 0, qPrintable(m_standIn->output()));
    screenshot(QStringLiteral("05-turned-on.png"));
    // The sheet gave the keyboard to the dial field as it closed.
    keyboardOn(kDialField);
}

void TestMainRoadEndToEnd::placesACallHeardBothWays()
{
    const qsizetype from = m_standIn->lines().size();
    // The dial field has the keyboard once calling is on.
    QVERIFY(DisplayDriver::focus(m_window));
    QVERIFY(DisplayDriver::type(kDialled));
    QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));
    const qsizetype placed = standInSaid(QStringLiteral("* placed "), from);
    QVERIFY2(placed >= 0, qPrintable(m_standIn->output()));
    QVERIFY(m_standIn->lines().at(placed).endsWith(u' ' + kDialled));
    QVERIFY(standInSaid(QStringLiteral("* active "), placed) >= 0);
    soundGoesBothWays();
    // The call went through the media-room module loaded from beside the app.
    QVERIFY(hasLoaded(u"ostrane_media.so"_qs));
    screenshot(QStringLiteral("06-in-call.png"));
}

void TestMainRoadEndToEnd::sendsDigitsHoldsAndResumes()
{
    const qsizetype from = m_standIn->lines().size();
    // The call screen took the place of the dial field and gave the keyboard to the call's first
    // control, Mute; past Hold, Keypad. The keypad takes the keyboard when it opens.
    keyboardOn(QStringLiteral("Mute"));
    tabThenPress(kTabsToKeypad, QStringLiteral("space"));
    // Typed at a person's pace, without waiting for the far side: it gets them in their order.
    QTest::qWait(300); // the keypad takes the keyboard as it opens
    QVERIFY(DisplayDriver::type(QStringLiteral("42#")));
    QString digits;
    QVERIFY2(QTest::qWaitFor([&] { return (digits = status(QStringLiteral("keypad"))).size() >= 3; }, kCallWaitMs),
             qPrintable(u"the far side got \"%1\""_qs.arg(digits)));
    QCOMPARE(digits, QStringLiteral("42#"));
    screenshot(QStringLiteral("07-keypad.png"));
    // Escape closes the keypad and gives the keyboard back to its button; Hold is before it.
    QVERIFY(DisplayDriver::key({QStringLiteral("Escape"), QStringLiteral("shift+Tab"), QStringLiteral("space")}));
    const qsizetype held = standInSaid(QStringLiteral("* hold "), from);
    QVERIFY2(held >= 0, qPrintable(m_standIn->output()));
    screenshot(QStringLiteral("08-held.png"));
    // The held call waits in a row over the dial field and keeps the keyboard on its Resume.
    press(QStringLiteral("space"));
    QVERIFY2(standInSaid(QStringLiteral("* resume "), held) >= 0, qPrintable(m_standIn->output()));
    // The row went with the hold; its keyboard went to the dial field.
    keyboardOn(kDialField);
    soundGoesBothWays();
}

void TestMainRoadEndToEnd::hangsUp()
{
    // At the smallest window, by keyboard: the resumed call waits in the bar at the foot of the
    // Phone pane; its "Open the call" brings the call screen back, whose End call is in sight
    // and hangs up on Return. The keyboard then goes to the dial field.
    QVERIFY(DisplayDriver::resize(m_window, kSmallest.width(), kSmallest.height()));
    shot(QStringLiteral("20-call-bar"), kSmallest);
    pressUntilOn(QStringLiteral("Tab"), QStringLiteral("Open the call"));
    press(QStringLiteral("space"));
    const AccessibleTree::Element end = m_controls->waitFor(AccessibleTree::exactly(QStringLiteral("End call")));
    QVERIFY2(QRect(QPoint(), kSmallest).contains(end.extents),
             qPrintable(u"End call lies at %1,%2 %3x%4"_qs.arg(end.extents.x())
                            .arg(end.extents.y())
                            .arg(end.extents.width())
                            .arg(end.extents.height())));
    shot(QStringLiteral("21-call-screen"), kSmallest);
    pressUntilOn(QStringLiteral("Tab"), QStringLiteral("End call"));
    shot(QStringLiteral("22-call-screen-end-call"), kSmallest);
    const qsizetype from = m_standIn->lines().size();
    press(QStringLiteral("Return"));
    QVERIFY2(standInSaid(QStringLiteral("POST calls/"), from) >= 0, qPrintable(m_standIn->output()));
    const qsizetype ended = standInSaid(QStringLiteral("* ended "), from);
    QVERIFY2(ended >= 0, qPrintable(m_standIn->output()));
    keyboardOn(kDialField);
    // The Phone pane reads the history again once the server has written the call down, so the
    // call heads its Recent list.
    QVERIFY2(standInSaid(QStringLiteral("GET call-history?"), ended) >= 0, qPrintable(m_standIn->output()));
    shot(QStringLiteral("23-hung-up"), kSmallest);
    QVERIFY(DisplayDriver::resize(m_window, kUsual.width(), kUsual.height()));
    screenshot(QStringLiteral("09-hung-up.png"));
}

void TestMainRoadEndToEnd::answersAnIncomingCall()
{
    const qsizetype from = m_standIn->lines().size();
    const QStringList offered = m_standIn->command({QStringLiteral("call"), kCaller, QStringLiteral("Priya Shah")});
    QVERIFY2(offered.value(offered.size() - 1) == u"ok", qPrintable(offered.join(u'\n')));
    // The app reads the offer after the realtime nudge and rings.
    QVERIFY2(standInSaid(QStringLiteral("GET calling/endpoint/calls"), from) >= 0, qPrintable(m_standIn->output()));
    screenshot(QStringLiteral("10-ringing.png"));
    press(QStringLiteral("ctrl+alt+a"));
    QVERIFY2(standInSaid(QStringLiteral("* active "), from) >= 0, qPrintable(m_standIn->output()));
    soundGoesBothWays();
    screenshot(QStringLiteral("11-answered.png"));
    // The caller hangs up: the app leaves the call, its End call goes.
    QVERIFY(!m_controls->waitFor(AccessibleTree::exactly(QStringLiteral("End call"))).extents.isEmpty());
    const qsizetype answered = m_standIn->lines().size();
    QCOMPARE(m_standIn->command({QStringLiteral("hangup")}).value(0), QStringLiteral("ok"));
    QVERIFY(standInSaid(QStringLiteral("* ended "), answered) >= 0);
    QVERIFY2(m_controls->waitForNone(AccessibleTree::exactly(QStringLiteral("End call"))),
             "the app still shows End call after the caller hung up");
}

void TestMainRoadEndToEnd::findsTheCallsInTheHistory()
{
    // Each finished call is written into the history once: the seeded calls and the two of the walk.
    QCOMPARE(status(QStringLiteral("history")), QString::number(kSeededCalls + 2));
    const qsizetype from = m_standIn->lines().size();
    press(QStringLiteral("ctrl+2"));
    const qsizetype page = standInSaid(QStringLiteral("GET call-history?"), from);
    QVERIFY2(page >= 0, qPrintable(m_standIn->output()));
    // The screen asks for its tab counts once the page is in; then the list is drawn.
    QVERIFY2(standInSaid(QStringLiteral("GET call-history/counts"), page) >= 0, qPrintable(m_standIn->output()));
    QTest::qWait(1000);
    screenshot(QStringLiteral("12-history.png"));
}

void TestMainRoadEndToEnd::opensTheRecordedCall()
{
    const qsizetype from = m_standIn->lines().size();
    clickOn(AccessibleTree::named(kRecordedCaller, kRecordedMark), QStringLiteral("the recorded call's row"));
    // Its detail reads the transcript and the notes, once: the pane is built once.
    QVERIFY2(standInSaid(QStringLiteral("GET call-history/c-1001/transcript"), from) >= 0,
             qPrintable(m_standIn->output()));
    QVERIFY2(standInSaid(QStringLiteral("GET call-history/c-1001/notes"), from) >= 0, qPrintable(m_standIn->output()));
    // The app is a process of its own: nothing tells the test that a second read was not started.
    quietPeriod(1500);
    const QStringList seen = m_standIn->lines().mid(from);
    QCOMPARE(seen.count(QStringLiteral("GET call-history/c-1001/notes")), 1);
    QCOMPARE(seen.count(QStringLiteral("GET call-history/c-1001/transcript")), 1);
    screenshot(QStringLiteral("13-recorded-call.png"));
}

void TestMainRoadEndToEnd::clickOn(const AccessibleTree::Match &match, const QString &what)
{
    QVERIFY2(m_controls->click(m_window, match), qPrintable(what + u" is not on the screen"_qs));
}

void TestMainRoadEndToEnd::plays(const AccessibleTree::Match &play, const QString &linkRequest,
                                 const QString &audioPath)
{
    // Quiet before: what plays next is what was pressed.
    double played = -200;
    QVERIFY2(QTest::qWaitFor([&] { return (played = speakerPlays()) < kAudible; }, kCallWaitMs),
             qPrintable(u"the speaker plays %1 dBFS"_qs.arg(played)));
    const qsizetype from = m_standIn->lines().size();
    clickOn(play, QStringLiteral("Play"));
    const qsizetype linked = standInSaid(linkRequest, from);
    QVERIFY2(linked >= 0, qPrintable(m_standIn->output()));
    QVERIFY2(standInSaid(u"GET "_qs + audioPath, linked) >= 0, qPrintable(m_standIn->output()));
    QVERIFY2(QTest::qWaitFor([&] { return (played = speakerPlays()) > kAudible; }, kCallWaitMs),
             qPrintable(u"the speaker plays %1 dBFS"_qs.arg(played)));
}

void TestMainRoadEndToEnd::playsTheRecording()
{
    plays(AccessibleTree::exactly(kPlay), QStringLiteral("POST call-history/c-1001/recording-link"),
          QStringLiteral("/recordings/c-1001.wav"));
    screenshot(QStringLiteral("14-recording-playing.png"));
}

void TestMainRoadEndToEnd::playsTheVoicemailMessage()
{
    // Leaving the Calls screen stops the recording; the Voicemail screen lists the seeded message.
    const qsizetype from = m_standIn->lines().size();
    press(QStringLiteral("ctrl+5"));
    QVERIFY2(standInSaid(QStringLiteral("GET tenants/t-harbour/voicemail-messages"), from) >= 0,
             qPrintable(m_standIn->output()));
    QTest::qWait(1000);
    screenshot(QStringLiteral("15-voicemail.png"));
    // The play button of the seeded message's row.
    const AccessibleTree::Element message = m_controls->waitFor(AccessibleTree::exactly(kMessageCaller));
    QVERIFY2(!message.extents.isEmpty(), "the seeded message is not on the screen");
    plays(AccessibleTree::within(message, AccessibleTree::exactly(kPlay)),
          QStringLiteral("POST tenants/t-harbour/voicemail-boxes/box-maya/messages/vm-1/link"),
          QStringLiteral("/voicemail/vm-1.wav"));
    screenshot(QStringLiteral("16-voicemail-playing.png"));
}

void TestMainRoadEndToEnd::showsTheTeamAsItIsNow()
{
    const qsizetype from = m_standIn->lines().size();
    press(QStringLiteral("ctrl+6"));
    QVERIFY2(standInSaid(QStringLiteral("GET tenants/t-harbour/live-queues"), from) >= 0,
             qPrintable(m_standIn->output()));
    // The seeded caller waits in the queue, which is titled by its name and extension (the
    // wait itself reads minutes, as when the account was seeded: tst_StandInAccount).
    QVERIFY(!m_controls->waitFor(AccessibleTree::exactly(QStringLiteral("Ana Ruiz"))).extents.isEmpty());
    QVERIFY(!m_controls->waitFor(AccessibleTree::exactly(QStringLiteral("Front desk · 600"))).extents.isEmpty());
    screenshot(QStringLiteral("17-team.png"));
}

void TestMainRoadEndToEnd::takesTheWaitingCaller()
{
    const qsizetype from = m_standIn->lines().size();
    clickOn(AccessibleTree::exactly(QStringLiteral("Take Ana Ruiz")), QStringLiteral("Take"));
    const qsizetype taken =
        standInSaid(QStringLiteral("POST tenants/t-harbour/live-queues/q-front/callers/lq-1/take"), from);
    QVERIFY2(taken >= 0, qPrintable(m_standIn->output()));
    // The admission the stand-in gave calls Ana's number.
    const qsizetype placed = standInSaid(QStringLiteral("* placed "), taken);
    QVERIFY2(placed >= 0, qPrintable(m_standIn->output() + m_app->log()));
    QVERIFY(m_standIn->lines().at(placed).endsWith(u" +16235550133"_qs));
    QVERIFY(standInSaid(QStringLiteral("* active "), placed) >= 0);
    screenshot(QStringLiteral("18-taken.png"));
    press(QStringLiteral("ctrl+alt+h"));
    QVERIFY2(standInSaid(QStringLiteral("* ended "), placed) >= 0, qPrintable(m_standIn->output()));
}

void TestMainRoadEndToEnd::repliesToAText()
{
    const qsizetype from = m_standIn->lines().size();
    press(QStringLiteral("ctrl+4"));
    clickOn(AccessibleTree::exactly(QStringLiteral("Priya Shah")), QStringLiteral("Priya's thread"));
    QVERIFY2(standInSaid(QStringLiteral("GET tenants/t-harbour/messaging/conversations/th-1"), from) >= 0,
             qPrintable(m_standIn->output()));
    clickOn(AccessibleTree::exactly(QStringLiteral("Message to Priya Shah")), QStringLiteral("the reply field"));
    QVERIFY(DisplayDriver::type(QStringLiteral("See you Thursday")));
    clickOn(AccessibleTree::exactly(QStringLiteral("Send")), QStringLiteral("Send"));
    const qsizetype sent =
        standInSaid(QStringLiteral("POST tenants/t-harbour/messaging/conversations/th-1/messages"), from);
    QVERIFY2(sent >= 0, qPrintable(m_standIn->output()));
    // The app read the stand-in's answer (one it cannot read is logged) and then the thread again,
    // which now ends with the text (screenshot 19).
    QVERIFY2(standInSaid(QStringLiteral("GET tenants/t-harbour/messaging/conversations/th-1"), sent) >= 0,
             qPrintable(m_standIn->output()));
    QVERIFY2(!m_app->log().contains(u"could not be read"_qs), qPrintable(m_app->log()));
    screenshot(QStringLiteral("19-text-sent.png"));
}

void TestMainRoadEndToEnd::addsAndRenamesASharedContact()
{
    const qsizetype from = m_standIn->lines().size();
    press(QStringLiteral("ctrl+3"));
    clickOn(AccessibleTree::exactly(QStringLiteral("Add contact")), QStringLiteral("Add contact"));
    // The editor opens with the keyboard in its name field; past the number's label comes the
    // number, and its Add Contact button, found where the sheet draws it, adds the contact.
    QVERIFY(!m_controls->waitFor(AccessibleTree::exactly(QStringLiteral("Phone number 1"))).extents.isEmpty());
    QVERIFY(DisplayDriver::type(kNewContact));
    QVERIFY(DisplayDriver::key({QStringLiteral("Tab"), QStringLiteral("Tab")}));
    QVERIFY(DisplayDriver::type(QStringLiteral("480 555 0177")));
    clickOn(AccessibleTree::exactly(QStringLiteral("Add Contact")), QStringLiteral("Add Contact"));
    const qsizetype added = standInSaid(u"POST "_qs + kContacts, from);
    QVERIFY2(added >= 0, qPrintable(m_standIn->output()));
    // The stand-in keeps one contact of that name, with the number in full; the app shows it.
    QList<QJsonObject> kept = sharedContactsNamed(kNewContact);
    QCOMPARE(kept.size(), 1);
    const QString id = kept.first().value(u"id").toString();
    const QJsonArray numbers = kept.first().value(u"numbers").toArray();
    QCOMPARE(numbers.size(), 1);
    QCOMPARE(numbers.first().toObject().value(u"number").toString(), QStringLiteral("+14805550177"));
    // Its row in the list: the name, then the number's label and number.
    QVERIFY(
        !m_controls->waitFor(AccessibleTree::exactly(kNewContact + u", Mobile · (480) 555-0177"_qs)).extents.isEmpty());
    screenshot(QStringLiteral("20-contact-added.png"));

    // Renamed in the editor: the change goes to that contact at the revision the app was given,
    // and the list shows the new name.
    clickOn(AccessibleTree::exactly(QStringLiteral("Edit")), QStringLiteral("Edit"));
    QVERIFY(!m_controls->waitFor(AccessibleTree::exactly(QStringLiteral("Phone number 1"))).extents.isEmpty());
    QVERIFY(DisplayDriver::key({QStringLiteral("ctrl+a")}));
    QVERIFY(DisplayDriver::type(kRenamedContact));
    QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));
    QVERIFY2(standInSaid(u"PATCH "_qs + kContacts + u'/' + id, added) >= 0, qPrintable(m_standIn->output()));
    QVERIFY(sharedContactsNamed(kNewContact).isEmpty());
    kept = sharedContactsNamed(kRenamedContact);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().value(u"id").toString(), id);
    QCOMPARE(kept.first().value(u"revision").toInt(), 2);
    QCOMPARE(kept.first().value(u"numbers").toArray().size(), 1);
    QVERIFY(!m_controls->waitFor(AccessibleTree::exactly(kRenamedContact + u", Mobile · (480) 555-0177"_qs))
                 .extents.isEmpty());
    QVERIFY2(!m_app->log().contains(u"could not be read"_qs), qPrintable(m_app->log()));
    screenshot(QStringLiteral("21-contact-renamed.png"));
}

void TestMainRoadEndToEnd::jumpsAndEscapesFromARow()
{
    // Ctrl+K opens the panel with the keyboard in its field; what is typed finds the section.
    press(QStringLiteral("ctrl+k"));
    keyboardOn(kJumpField);
    QVERIFY(DisplayDriver::type(QStringLiteral("voic")));
    QVERIFY(!m_controls->waitFor(AccessibleTree::exactly(QStringLiteral("Voicemail"))).extents.isEmpty());
    // Tab goes between the field and the row and reaches nothing behind the panel.
    QStringList round;
    for (int i = 0; i < 4; ++i) {
        press(QStringLiteral("Tab"));
        round += m_controls->waitForFocus([](const AccessibleTree::Element &) { return true; }).name;
    }
    QCOMPARE(round, (QStringList{u"Voicemail"_qs, kJumpField, u"Voicemail"_qs, kJumpField}));
    press(QStringLiteral("Tab"));
    keyboardOn(QStringLiteral("Voicemail"));
    screenshot(QStringLiteral("22-jump-row-keyboard.png"));
    // Escape on the row closes the panel, and the Contacts screen is as it was.
    press(QStringLiteral("Escape"));
    QVERIFY(m_controls->waitFor(AccessibleTree::exactly(kJumpField), 300).extents.isEmpty());
    QVERIFY(!m_controls->waitFor(AccessibleTree::exactly(QStringLiteral("Add contact"))).extents.isEmpty());
    screenshot(QStringLiteral("23-jump-closed.png"));
}

void TestMainRoadEndToEnd::visitsEverySectionByKeyboard()
{
    QVERIFY(DisplayDriver::resize(m_window, kSmallest.width(), kSmallest.height()));
    // Each section by its key, from Phone to Team, then Settings. Calls keeps the recorded call
    // chosen, which at this size opens in a sheet over the list.
    const QList<std::pair<QString, QString>> sections{
        {u"ctrl+1"_qs, u"phone"_qs},     {u"ctrl+3"_qs, u"contacts"_qs}, {u"ctrl+4"_qs, u"messages"_qs},
        {u"ctrl+5"_qs, u"voicemail"_qs}, {u"ctrl+6"_qs, u"team"_qs},     {u"ctrl+comma"_qs, u"settings"_qs},
        {u"ctrl+2"_qs, u"calls"_qs}};
    int step = 30;
    for (const auto &[key, name] : sections) {
        press(key);
        QTest::qWait(600); // the screen is built
        shot(u"%1-%2"_qs.arg(step++).arg(name), kSmallest);
        press(QStringLiteral("Tab"));
        const AccessibleTree::Element at =
            m_controls->waitForFocus([](const AccessibleTree::Element &) { return true; });
        QVERIFY2(at.focused, qPrintable(u"Tab on %1 reached nothing"_qs.arg(name)));
        shot(u"%1-%2-tab"_qs.arg(step++).arg(name), kSmallest);
    }
    // The call's sheet has the keyboard and keeps it: a round of Tab stays on its controls.
    const AccessibleTree::Element close = m_controls->waitFor(AccessibleTree::exactly(QStringLiteral("Close")));
    QVERIFY2(!close.extents.isEmpty(), "no sheet on the Calls screen");
    keyboardOn(QStringLiteral("Close"));
    QStringList round;
    for (int i = 0; i < 8; ++i) {
        press(QStringLiteral("Tab"));
        round += m_controls->waitForFocus([](const AccessibleTree::Element &) { return true; }).name;
    }
    QVERIFY2(round.contains(QStringLiteral("Close")), qPrintable(round.join(u", "_qs)));
    QVERIFY2(!round.contains(QStringLiteral("Phone")), qPrintable(round.join(u", "_qs)));
    shot(QStringLiteral("44-calls-sheet-round"), kSmallest);
    // Escape closes it.
    press(QStringLiteral("Escape"));
    QVERIFY(m_controls->waitFor(AccessibleTree::exactly(QStringLiteral("Close")), 300).extents.isEmpty());
    shot(QStringLiteral("45-calls-sheet-closed"), kSmallest);
}

void TestMainRoadEndToEnd::endsACallTheRestartedServerNoLongerHas()
{
    QVERIFY(DisplayDriver::resize(m_window, kUsual.width(), kUsual.height()));
    press(QStringLiteral("ctrl+1"));
    keyboardOn(kDialField);
    const qsizetype from = m_standIn->lines().size();
    QVERIFY(DisplayDriver::type(kDialled));
    QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));
    const qsizetype placed = standInSaid(QStringLiteral("* placed "), from);
    QVERIFY2(placed >= 0, qPrintable(m_standIn->output()));
    // The app names the call in its requests as it wrote it, upper case.
    const QString call = u"calls/"_qs + m_standIn->lines().at(placed).section(u' ', 2, 2).toUpper();
    QVERIFY2(standInSaid(QStringLiteral("* active "), placed) >= 0, qPrintable(m_standIn->output()));

    // Killed mid-call: the call screen says it reconnects and for how long (the screenshots: a
    // screen reader hears only "Reconnecting"), and it tries.
    const qsizetype logFrom = m_app->log().size();
    m_standIn->kill();
    QVERIFY(!m_controls->waitFor(AccessibleTree::exactly(QStringLiteral("Reconnecting"))).extents.isEmpty());
    shot(QStringLiteral("60-server-gone"), kUsual);
    QVERIFY(DisplayDriver::resize(m_window, kSmallest.width(), kSmallest.height()));
    shot(QStringLiteral("60-server-gone"), kSmallest);
    QVERIFY2(m_app->waitForLog(QStringLiteral("rejoin failed"), kCallWaitMs, logFrom), qPrintable(m_app->log()));

    // Back on its addresses without the call, as a restarted server: the app asks after the
    // call, hears it is not there, and the call ends at once, said so, hung up once.
    const qsizetype away = m_standIn->lines().size();
    QVERIFY2(m_standIn->start({QStringLiteral("--restart")}), qPrintable(m_standIn->output()));
    QElapsedTimer back;
    back.start();
    QVERIFY2(standInSaid(u"! 404 GET "_qs + call, away) >= 0, qPrintable(m_standIn->output()));
    QVERIFY2(!m_controls->waitFor(AccessibleTree::exactly(QStringLiteral("Call ended"))).extents.isEmpty(),
             qPrintable(m_app->log()));
    QVERIFY2(back.elapsed() < kForgottenCallEndsMs,
             qPrintable(u"the call ended %1 ms after the server came back"_qs.arg(back.elapsed())));
    shot(QStringLiteral("61-forgotten-call-ended"), kSmallest);
    const QStringList since = m_standIn->lines().mid(away);
    QCOMPARE(since.count(u"POST "_qs + call + u"/hangup"_qs), 1);
}

void TestMainRoadEndToEnd::signsOutFromTheAccountMenu()
{
    // The account menu's avatar is the rail's last stop; the menu takes the keyboard and keeps
    // it on "Sign out", which Space presses.
    pressUntilOn(QStringLiteral("Tab"), QStringLiteral("Account"));
    press(QStringLiteral("space"));
    keyboardOn(kSignOut);
    shot(QStringLiteral("50-account-menu"), kSmallest);
    press(QStringLiteral("Tab"));
    keyboardOn(kSignOut);
    const qsizetype from = m_standIn->lines().size();
    const qsizetype logFrom = m_app->log().size();
    press(QStringLiteral("space"));
    QVERIFY2(standInSaid(QStringLiteral("POST auth/logout"), from) >= 0, qPrintable(m_standIn->output()));
    QVERIFY2(m_app->waitForLog(QStringLiteral("showing signInScreen"), 30000, logFrom), qPrintable(m_app->log()));
    keyboardOn(kUsernameField);
    shot(QStringLiteral("51-signed-out"), kSmallest);
}

int main(int argc, char *argv[])
{
    // Screenshots need the real X display; without one the test skips itself.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestMainRoadEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainRoadEndToEnd.moc"
