/*
 * Drives the call screen in a real window and checks what it shows, what it changes in the call
 * and the shell, and what it sends to a stub server. Each test first prepares its state, through a
 * call fixture or straight on the coordinator, then loads a QML snippet with show(), finds items
 * by object name with shown(), and presses them with synthetic mouse and key events. Replies,
 * bindings and layouts settle on later turns of the event loop, so such results are polled with
 * the QTRY macros, while a plain QCOMPARE follows once nothing is pending. A screen width of 760
 * points divides the two layouts: a side column from there up, tabs under the controls below it.
 */
#include "phone/PhoneViewsTest.h"

#include "support/EventsSettled.h"
#include "support/TestRegistry.h"
#include "ui/style/TypeScale.h"

#include <QFont>

using namespace ostrane;
using namespace ostrane::test;
using namespace ostrane::test::phoneviews;

namespace {

/// The call screen where the main window puts it (beside the rail, under the menu bar and the
/// status band, inside the detail card: 742 by 478 points in the smallest window), with the
/// incoming panels over the whole window as the main window lays them.
const QString kScreenInWindow =
    QStringLiteral("CallScreen { objectName: \"callScreen\"; anchors.fill: parent; anchors.leftMargin: 69;"
                   " anchors.topMargin: 73; anchors.rightMargin: 9; anchors.bottomMargin: 9;"
                   " coordinator: window.coordinator; shell: window.shell; session: window.session }\n"
                   "IncomingOverlay { anchors.fill: parent; coordinator: window.coordinator; atBottom: true }");

/// The call screen's controls that show, in reading order: row by row, left to right.
QStringList controlsInOrder(QQuickItem *area)
{
    // The list is also the filter: a shown control whose name is missing here never reaches the
    // result, so a new control has to be added before a data row can expect it.
    static const QStringList known{u"mute"_qs,           u"cancelConsult"_qs,     u"hold"_qs,
                                   u"keypad"_qs,         u"audioDevices"_qs,      u"completeTransfer"_qs,
                                   u"transfer"_qs,       u"mergeCalls"_qs,        u"addParty"_qs,
                                   u"park"_qs,           u"voicemailDrop"_qs,     u"startConference"_qs,
                                   u"record"_qs,         u"listenMode-listen"_qs, u"listenMode-whisper"_qs,
                                   u"listenMode-join"_qs};
    // Centres are taken in scene coordinates, so that controls nested in different parents can be
    // compared with each other.
    QList<std::pair<QPointF, QString>> found;
    for (const QString &name : known) {
        for (QQuickItem *item : everyShown(name, area))
            found.append({item->mapToScene(QPointF(item->width() / 2, item->height() / 2)), name});
    }
    // Centres are sorted into bands of 10 points and then by x, so controls of unequal height
    // still share a row: y 198 and 203 both round to band 20, while 215 falls in band 22.
    // Comparing whole bands keeps the order consistent for std::sort, which a "closer than 10
    // points" test would not, as it is not transitive.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        const int rowA = qRound(a.first.y() / 10);
        const int rowB = qRound(b.first.y() / 10);
        return rowA != rowB ? rowA < rowB : a.first.x() < b.first.x();
    });
    QStringList names;
    for (const auto &[at, name] : found)
        names.append(name);
    return names;
}

} // namespace

/// The call screen: the call's controls, recording, notes and the caller's side pane.
class TestCallScreenViews : public PhoneViewsTest
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs a slot with the one of the same name ending in _data and runs the test once for
    // each row that one adds.
    void callScreenRunsTheCall_data();
    void callScreenRunsTheCall();
    void recordingStartsAndStops();
    void callScreenNotes_data();
    void callScreenNotes();
    void callScreenSideKnowsTheCaller_data();
    void callScreenSideKnowsTheCaller();
    void controlsFollowTheCallKind_data();
    void controlsFollowTheCallKind();
    void stageTilesShowTheirState_data();
    void stageTilesShowTheirState();
};

// The widths stand on both sides of 760: the screen fills the window here, so 1000 and 820 get the
// side column and 700 does not. The two rows of 820 by 560 also turn on the keyboard check in the
// test.
void TestCallScreenViews::callScreenRunsTheCall_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::newRow("wide-light") << QSize(1000, 700) << false;
    QTest::newRow("narrow-dark") << QSize(700, 640) << true;
    QTest::newRow("smallest-light") << QSize(820, 560) << false;
    QTest::newRow("smallest-dark") << QSize(820, 560) << true;
}

// Takes one answered call through mute, keypad, shrinking and hanging up in a single window. The
// steps build on each other: each puts back what it changed, so the call is still active and
// unmuted when End call is pressed.
void TestCallScreenViews::callScreenRunsTheCall()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    CallFixture &call = answeredRealCall();
    QTRY_COMPARE(call.stateOf(), QStringLiteral("active"));
    // The badge is checked from this state alone; no recording request is made in this test.
    CallRecordingView recording;
    recording.recording = true;
    call.coordinator->control().setRecordings({{callId, {recording, std::nullopt, std::nullopt}}});
    m_shell.setSection(MacShell::Section::calls);
    m_shell.setShowingCall(true);
    show(QStringLiteral("CallScreen { anchors.fill: parent; coordinator: window.coordinator; shell: window.shell }"));
    // The screen is anchored to the window, so this resize is what selects the layout.
    m_window->resize(size);
    if (dark)
        darken();
    QTRY_COMPARE(text(QStringLiteral("callName")), QStringLiteral("Ann"));
    QCOMPARE(text(QStringLiteral("leaveCallScreen")), QStringLiteral("Calls"));
    QVERIFY(shown(QStringLiteral("recordingBadge")));
    // One comparison covers both layouts: at 1000 the column must be there, at 700 it must be
    // absent.
    QTRY_COMPARE(shown(QStringLiteral("callSideColumn")) != nullptr, size.width() >= 760);
    // End call is in sight at every size, without scrolling to it.
    QTRY_COMPARE(shown(QStringLiteral("callScreen"))->size(), QSizeF(size));
    QTRY_VERIFY(wholeInView(shown(QStringLiteral("hangUp"))));

    click(QStringLiteral("mute"));
    // The call's entry is read rather than the button's look, so the press has to get through to
    // the call itself. The picture is taken while muted, and the second click undoes it.
    QTRY_VERIFY(call.entry()->muted);
    saveShot(QStringLiteral("screen-") + QString::fromLatin1(QTest::currentDataTag()));
    click(QStringLiteral("mute"));
    QTRY_VERIFY(!call.entry()->muted);
    if (size == QSize(820, 560)) {
        // The window's smallest size: the keyboard reaches every control of the screen.
        checkRound(m_window.get(), m_window->contentItem(),
                   {QStringLiteral("leaveCallScreen"), QStringLiteral("shrinkCall"), QStringLiteral("mute"),
                    QStringLiteral("keypad"), QStringLiteral("hangUp")});
    }

    click(QStringLiteral("keypad"));
    QTRY_VERIFY(shown(QStringLiteral("keypadView")));
    click(QStringLiteral("key7"));
    // The tone is looked for in the fixture's media, past the keypad's own display, and gets a
    // longer wait of its own.
    QTRY_COMPARE_WITH_TIMEOUT(call.media.dtmf().size(), 1, CallFixture::kKeyToneWaitMs);
    saveShot(QStringLiteral("screen-keypad-") + QString::fromLatin1(QTest::currentDataTag()));
    // Escape may close only the keypad: the call is still compared with active further down.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!shown(QStringLiteral("keypadView")));

    // Shrinking leaves the call in the bar; End call ends it.
    click(QStringLiteral("shrinkCall"));
    // There is no retry here, so the shell must have changed by the time click() returns.
    QVERIFY(!m_shell.showingCall());
    QCOMPARE(call.stateOf(), QStringLiteral("active"));
    click(QStringLiteral("hangUp"));
    // Two separate waits: first the hang-up request has to reach the fixture, then the call's own
    // state has to follow.
    QTRY_COMPARE(call.hangupBody().isEmpty(), false);
    QTRY_COMPARE(call.stateOf(), QStringLiteral("ended"));
}

// Walks a recording from offered to running to stopped, with the stub's replies deciding each
// state. The running request count is the thread: one after starting, still one after a cancelled
// stop, two after a confirmed one.
void TestCallScreenViews::recordingStartsAndStops()
{
    ControlFixture &call = controlledCall();
    // Shown, not yet recording and allowed to start: the state in which the dock offers the record
    // button.
    CallRecordingView offered;
    offered.shown = true;
    offered.recording = false;
    offered.can_start = true;
    call.coordinator->control().setRecordings({{callId, {offered, std::nullopt, std::nullopt}}});
    // This reply makes the recording a running one, and its can_restart of false is what makes
    // stopping ask for confirmation below.
    const QJsonObject running{{u"shown"_qs, true},        {u"recording"_qs, true},  {u"paused"_qs, false},
                              {u"can_change"_qs, true},   {u"can_start"_qs, false}, {u"can_restart"_qs, false},
                              {u"started_by_me"_qs, true}};
    // The 300 ms delay holds the reply back long enough for the pending spinner to be seen; an
    // immediate answer could replace it between two polls.
    call.api.route("POST", CallFixture::path(u"recording"_qs), StubResponse::data(running).withDelay(300));
    showDock();

    click(QStringLiteral("record"));
    // A spinner while the change is on its way, then the running recording's menu.
    QTRY_VERIFY(shown(QStringLiteral("recordingPending")));
    QTRY_VERIFY(shown(QStringLiteral("recordingMenu")));
    // The whole list is compared, so a repeated request or an extra field in the body fails as
    // well.
    QCOMPARE(call.bodies("POST", CallFixture::path(u"recording"_qs)),
             (QList<QJsonObject>{{{u"action"_qs, u"start"_qs}}}));
    saveShot(QStringLiteral("callbar-recording"));

    // This recording cannot start again: stopping asks first, and Cancel leaves it running.
    pickRow(QStringLiteral("recordingMenu"), 1);
    QTRY_VERIFY(shown(QStringLiteral("confirmStopRecording")));
    click(QStringLiteral("cancelStopRecording"));
    QTRY_VERIFY(!shown(QStringLiteral("confirmStopRecording")));
    // Still the one request from starting: Cancel must send nothing.
    QCOMPARE(call.api.requestsTo("POST", CallFixture::path(u"recording"_qs)).size(), 1);

    // The same recording with only the running flag turned off. It is routed before the row is
    // picked, so the stop request gets this reply and not the earlier one.
    QJsonObject stopped = running;
    stopped.insert(u"recording"_qs, false);
    call.api.route("POST", CallFixture::path(u"recording"_qs), StubResponse::data(stopped));
    pickRow(QStringLiteral("recordingMenu"), 1);
    QTRY_VERIFY(shown(QStringLiteral("confirmStopRecording")));
    click(QStringLiteral("confirmStopRecording"));
    // The start request counts too, so the stop is the second body and is read with last().
    QTRY_COMPARE(call.bodies("POST", CallFixture::path(u"recording"_qs)).size(), 2);
    QCOMPARE(call.bodies("POST", CallFixture::path(u"recording"_qs)).last(), (QJsonObject{{u"action"_qs, u"stop"_qs}}));
    // The menu goes only because the reply says the recording no longer runs.
    QTRY_VERIFY(!shown(QStringLiteral("recordingMenu")));
}

// One width on each side of 760, so the notes are tried both in the side column and in the tabs.
void TestCallScreenViews::callScreenNotes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1000, 700);
    QTest::newRow("narrow") << QSize(700, 860);
}

// Follows a note from typing to the server and back, then a refused one, and on the narrow screen
// goes on to the other tabs. The order of routes matters: each reply has to be in place before the
// press that asks for it.
void TestCallScreenViews::callScreenNotes()
{
    QFETCH(QSize, size);
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"));
    StubApiServer &server = call.api;
    // Routed before the screen opens, because opening it reads the notes; the single GET awaited
    // below is that read.
    server.route("GET", CallFixture::path(u"notes"_qs), StubResponse::data(QJsonArray{}));
    showScreen(size);
    QTRY_COMPARE(server.requestsTo("GET", CallFixture::path(u"notes"_qs)).size(), 1);
    // The side column and the tabs exclude each other: at 1000 only the column may show, at 700
    // only the tabs.
    QCOMPARE(shown(u"callSideColumn"_qs) != nullptr, size.width() >= 760);
    QCOMPARE(shown(u"sidePanes"_qs) != nullptr, size.width() < 760);
    if (size.width() >= 760) {
        // The screen is given no contacts here, so the caller's name comes from the call and there
        // is no contact to open.
        QCOMPARE(text(u"contactName"_qs), u"Ann"_qs);
        QCOMPARE(text(u"contactSubtitle"_qs), u"Not in your contacts"_qs);
        QVERIFY(!shown(u"openContact"_qs));
    }

    // Ctrl+Return adds the trimmed note; the list is read again and the box empties.
    const QJsonObject added = callNote(u"n1"_qs, u"Gate code 4411"_qs);
    // Both routes change before the key press, since adding the note triggers a second read, and
    // that read must already contain it.
    server.route("POST", CallFixture::path(u"notes"_qs), StubResponse::data(added));
    server.route("GET", CallFixture::path(u"notes"_qs), StubResponse::data(QJsonArray{added}));
    click(u"noteField"_qs);
    typeKeys(u" Gate code 4411"_qs);
    // Fifteen characters were typed, and the leading space is not counted, which leaves 14.
    QCOMPARE(text(u"noteCounter"_qs), u"14 / 2,000"_qs);
    // Return alone adds nothing: the one note the server gets below is the Ctrl+Return's.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // Takes back the line break that Return put in the box. Had Return inserted nothing, this
    // would delete the last digit and the body compared below would differ.
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    QTest::keyClick(m_window.get(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(call.bodies("POST", CallFixture::path(u"notes"_qs)),
                 (QList<QJsonObject>{{{u"body"_qs, u"Gate code 4411"_qs}}}));
    QTRY_VERIFY(shown(u"callNote"_qs));
    // With the draft gone there is nothing to send, so the button stays in place but is disabled.
    QTRY_COMPARE(text(u"noteField"_qs), QString());
    QVERIFY(!shown(u"addNote"_qs)->isEnabled());
    saveShots(u"screen-notes-"_qs + QString::fromLatin1(QTest::currentDataTag()));

    // A refused note keeps the draft and says why.
    server.route("POST", CallFixture::path(u"notes"_qs),
                 ControlFixture::apiError(422, u"refused"_qs, u"Notes are off."_qs));
    click(u"noteField"_qs);
    typeKeys(u"Call back"_qs);
    // This time the button sends the note, so both ways of adding one are covered.
    click(u"addNote"_qs);
    QTRY_COMPARE(text(u"noteError"_qs), u"Notes are off."_qs);
    QCOMPARE(text(u"noteField"_qs), u"Call back"_qs);
    // One accepted and one refused request: a refused note is not sent again by itself.
    QCOMPARE(server.requestsTo("POST", CallFixture::path(u"notes"_qs)).size(), 2);
    // The wide screen has no tabs, so the rest applies to the narrow row only.
    if (size.width() >= 760)
        return;

    // The narrow screen's other panes, one at a time.
    const auto tab = [this](const QString &title) -> QQuickItem * {
        // Tabs are told apart by their text among the direct children. The result is null when no
        // tab has that title, so a caller checks it before clicking.
        for (QQuickItem *item : shown(u"sidePanes"_qs)->childItems()) {
            if (item->property("text").toString() == title)
                return item;
        }
        return nullptr;
    };
    for (const QString &pane : {u"Contact"_qs, u"Earlier"_qs}) {
        QQuickItem *item = tab(pane);
        QVERIFY2(item, qPrintable(pane));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        QTRY_VERIFY(!shown(u"callNotes"_qs));
        saveShot(u"screen-pane-"_qs + pane.toLower());
    }
    // The loop ended on Earlier, so its list is the pane now showing.
    QVERIFY(shown(u"earlierList"_qs));
    // The contact starts at the pane's edge, as the notes and the earlier calls do.
    QQuickItem *contactTab = tab(u"Contact"_qs);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      contactTab->mapToScene(QPointF(contactTab->width() / 2, contactTab->height() / 2)).toPoint());
    QTRY_VERIFY(shown(u"contactAvatar"_qs));
    QCOMPARE(shown(u"contactAvatar"_qs)->mapToScene(QPointF()).x(), shown(u"sidePane"_qs)->mapToScene(QPointF()).x());
}

void TestCallScreenViews::callScreenSideKnowsTheCaller_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Gives the screen a saved contact and a call history that both match the caller's number, then
// checks the side column, the history request and the way out to the contact. The store is filled
// before the screen exists, while the history is still on its way when the contact is checked.
void TestCallScreenViews::callScreenSideKnowsTheCaller()
{
    QFETCH(bool, dark);
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"));
    m_shell.setSection(MacShell::Section::calls);
    StubApiServer &server = call.api;
    server.route("GET", CallFixture::path(u"notes"_qs), StubResponse::data(QJsonArray{}));
    // A saved contact with the caller's number among two, and two earlier calls from it.
    server.route("GET", u"tenants/t1/contacts"_qs,
                 StubResponse::data(QJsonArray{contactJson(
                     u"k1"_qs, u"Ann Lee"_qs,
                     QJsonArray{numberJson(u"n1"_qs, u"+15557770000"_qs), numberJson(u"n2"_qs, u"+15551230000"_qs)}, 1,
                     QJsonObject{{u"notes"_qs, u"Prefers mornings."_qs}})}));
    // Start times are counted back from now, so h1 is one day old and h2 three days old whenever
    // the test runs.
    const auto earlier = [](const QString &id, int daysAgo, int talk) {
        QJsonObject record = callJson(id, u"+15551230000"_qs, 0, talk);
        record.insert(u"start_time"_qs, QDateTime::currentDateTimeUtc().addDays(-daysAgo).toString(Qt::ISODate));
        return record;
    };
    server.route("GET", u"call-history"_qs,
                 pageJson(QJsonArray{earlier(u"h1"_qs, 1, 65), earlier(u"h2"_qs, 3, 0)}, 1, 2, 1).withDelay(300));
    // The screen only gets a pointer to this store, which stays owned by the test function. The
    // refresh is awaited so that the contact is loaded before the screen looks for it.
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
    // setProperty() returns false for a name the item does not declare, so the check also catches
    // a renamed property.
    QVERIFY(
        m_window->findChild<QQuickItem *>(u"callScreen"_qs)->setProperty("contacts", QVariant::fromValue(&contacts)));

    // The saved name has replaced the "Ann" that the call alone gives.
    QTRY_COMPARE(text(u"contactName"_qs), u"Ann Lee"_qs);
    QVERIFY(shown(u"openContact"_qs));
    // Both numbers are listed; the one calling is marked.
    QTRY_VERIFY(shown(u"contactNumber-n1"_qs));
    QVERIFY(shown(u"contactNumber-n2"_qs));
    // The mark is searched for inside each number's row: the caller's +15551230000 is n2, so n2
    // carries exactly one and n1 none.
    QVERIFY(everyShown(u"onThisCall"_qs, shown(u"contactNumber-n1"_qs)).isEmpty());
    QCOMPARE(everyShown(u"onThisCall"_qs, shown(u"contactNumber-n2"_qs)).size(), 1);
    // The earlier calls arrive after their read: newest first, asked by the caller's number.
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"earlier-call-h1"_qs), 5000);
    QVERIFY(shown(u"earlier-call-h2"_qs));
    // Laid out on the next polish: the newer call stands first.
    QTRY_VERIFY(shown(u"earlier-call-h1"_qs)->mapToScene(QPointF()).y()
                < shown(u"earlier-call-h2"_qs)->mapToScene(QPointF()).y());
    // One request only, and it asks with the number's last ten digits: +15551230000 becomes
    // 5551230000, without the plus and the country code.
    const QList<RecordedRequest> asked = server.requestsTo("GET", u"call-history"_qs);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().query.contains(u"q=5551230000"_qs), qPrintable(asked.first().query));
    saveShot(u"screen-side-"_qs + QString::fromLatin1(QTest::currentDataTag()));

    // "Open" leaves the call screen for the contact.
    click(u"openContact"_qs);
    QTRY_VERIFY(!m_shell.showingCall());
    QCOMPARE(m_shell.section(), std::optional(MacShell::Section::contacts));
    // The request is checked for presence before it is dereferenced on the next line.
    QVERIFY(m_shell.contactRequest());
    QCOMPARE(m_shell.contactRequest()->id, u"k1"_qs);
}

// The kind is more than a label: the test branches on how it starts and ends.
// "conference-consulting" therefore gets both a room and a held call. The expected controls are in
// reading order and are compared as a whole, so an extra, missing or moved one fails.
void TestCallScreenViews::controlsFollowTheCallKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("controls");
    const QStringList twoParty{u"mute"_qs,         u"hold"_qs,     u"keypad"_qs,
                               u"audioDevices"_qs, u"transfer"_qs, u"startConference"_qs};
    const QStringList room{u"mute"_qs, u"hold"_qs, u"addParty"_qs, u"audioDevices"_qs};
    QTest::newRow("one-to-one") << u"one-to-one"_qs << twoParty;
    QTest::newRow("a held call beside it") << u"held"_qs << twoParty;
    // Cancelling takes the place of hold and completing the place of transfer; the other four
    // controls keep their positions.
    QTest::newRow("consultation") << u"consulting"_qs
                                  << QStringList{u"mute"_qs,         u"cancelConsult"_qs,    u"keypad"_qs,
                                                 u"audioDevices"_qs, u"completeTransfer"_qs, u"startConference"_qs};
    QTest::newRow("conference") << u"conference"_qs << room;
    // Same controls as a plain conference: in a room, the consultation changes nothing on the
    // stage.
    QTest::newRow("conference, consulting") << u"conference-consulting"_qs << room;
    QTest::newRow("listen session") << u"listen"_qs
                                    << QStringList{u"mute"_qs, u"listenMode-listen"_qs, u"listenMode-whisper"_qs,
                                                   u"listenMode-join"_qs, u"audioDevices"_qs};
}

// Sets the kind's state straight on the coordinator, without a server, then checks the same screen
// at two window sizes: 1180 by 760 for the controls and the stage, and 820 by 560 for scrolling,
// keyboard and tabs. It ends with an offer arriving over the screen.
void TestCallScreenViews::controlsFollowTheCallKind()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, controls);
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    CallEntry shownCall = activeCall(u"c1"_qs, u"Ann Lee"_qs, 65);
    CallList::Entries calls{shownCall};
    if (kind == u"held" || kind.endsWith(u"consulting")) {
        CallEntry held = activeCall(u"h1"_qs, u"Bo Chen"_qs, 300, true);
        // Held 30 seconds ago, so the line checked below starts with "0:" and has about half a
        // minute before it would reach 1:00.
        held.heldAt = QDateTime::currentDateTimeUtc().addSecs(-30);
        if (kind.endsWith(u"consulting"))
            shownCall.consultFor = u"h1"_qs;
        // The list is built again because the one above holds a copy of the call made before
        // consultFor was set.
        calls = {held, shownCall};
    }
    coordinator.setCalls(calls);
    if (kind.startsWith(u"conference")) {
        ConferenceRoom room;
        room.id = u"r-1"_qs;
        room.name = u"Weekly sync"_qs;
        for (int i = 0; i < 2; ++i) {
            ConferenceMember member;
            member.id = i;
            member.name = i == 0 ? u"Ann Lee"_qs : u"Bob Ray"_qs;
            member.you = i == 0;
            room.members.append(member);
        }
        // Both maps are keyed by the call's id: one ties call c1 to its room, the other gives that
        // room's contents.
        coordinator.control().setRooms({{u"c1"_qs, room.id}});
        coordinator.control().setRoomViews({{u"c1"_qs, room}});
    }
    if (kind == u"listen") {
        // The mode set here is the one behind the "No one hears you" text checked below.
        coordinator.control().setListens(
            {{u"c1"_qs, {u"c1"_qs, u"leg-1"_qs, u"Dana Park"_qs, CallBarWords::ListenMode::listen, std::nullopt}}});
    }
    m_shell.setSection(MacShell::Section::phone);
    m_shell.setShowingCall(true);
    show(kScreenInWindow);
    // The margins take 78 points off the width, so the screen is 1102 wide and has the side
    // column.
    m_window->resize(1180, 760);
    QTRY_VERIFY(shown(u"callName"_qs));
    QTRY_COMPARE(controlsInOrder(shown(u"callStage"_qs)), controls);
    // The status says all it says inside the stage, however long (a consultation's words): its
    // type gives way before its words are cut, and a room's block keeps to its 560 points.
    const auto statusCut = [this] {
        // Collects what is wrong as text, so an empty result means it fits and a failure names the
        // item and its place.
        QStringList out;
        const QRectF stage = shown(u"callStage"_qs)->mapRectToScene(shown(u"callStage"_qs)->boundingRect());
        for (QQuickItem *status : everyShown(u"callStatus"_qs, m_window->contentItem())) {
            const QRectF at = status->mapRectToScene(status->boundingRect());
            // Half a point is allowed for rounding: words 300.4 wide fit an item of 300, words 301
            // wide do not.
            if (status->property("truncated").toBool() || status->property("contentWidth").toReal() > at.width() + 0.5
                || !stage.contains(at))
                out += u"callStatus %1 at %2,%3 %4 wide"_qs.arg(status->property("text").toString())
                           .arg(at.x())
                           .arg(at.y())
                           .arg(at.width());
        }
        if (const QQuickItem *block = shown(u"conferenceBlock"_qs); block && block->width() > 560)
            out += u"conferenceBlock %1 wide"_qs.arg(block->width());
        return out.join(u"; "_qs);
    };
    QTRY_VERIFY2(statusCut().isEmpty(), qPrintable(statusCut()));

    // The stage's caller, its End call, and what each kind adds.
    if (!kind.startsWith(u"conference"))
        QCOMPARE(shown(u"heroAvatar"_qs)->implicitWidth(), 100 * 1.44);
    QQuickItem *hangUp = shown(u"hangUp"_qs);
    QCOMPARE(hangUp->height(), 48.0);
    QQuickItem *label = shown(u"endCallLabel"_qs);
    QCOMPARE(label->property("font").value<QFont>().pointSizeF(), TypeScale::system(15.5).pointSizeF());
    QCOMPARE(label->property("color").value<QColor>(), QColor(Qt::white));
    if (kind == u"listen") {
        // Who hears the person stands under the row of modes.
        QCOMPARE(text(u"listenModeDetail"_qs), u"No one hears you"_qs);
        const QQuickItem *mute = shown(u"mute"_qs);
        QVERIFY(shown(u"listenModeDetail"_qs)->mapToScene(QPointF()).y()
                >= mute->mapToScene(QPointF(0, mute->height())).y());
    }
    if (kind == u"held") {
        // The side column's held row: the caller, the hold time and Swap, nothing of the dock's.
        QTRY_VERIFY(shown(u"heldRow"_qs));
        QCOMPARE(text(u"swap"_qs), u"Swap"_qs);
        QVERIFY(shown(u"swap"_qs)->isEnabled());
        QVERIFY(text(u"heldLine"_qs).startsWith(u"On hold · 0:"_qs));
        QVERIFY(!shown(u"hangUpHeld"_qs));
        QVERIFY(!shown(u"transferHeld"_qs));
    }

    // At the window's smallest size the keyboard reaches every control, End call included, and
    // each scrolls into view as it arrives.
    m_window->resize(820, 560);
    // 820 less the margins of 69 and 9 leaves 742, below 760, so the side column gives way to the
    // tabs.
    QTRY_VERIFY(shown(u"callScreen"_qs)->width() < 760);
    QTRY_VERIFY(wholeInView(shown(u"hangUp"_qs)));
    QTRY_VERIFY2(statusCut().isEmpty(), qPrintable(statusCut()));
    // What lies past the stage's edge is announced by its scroll bar, before anything moves.
    QQuickItem *stage = shown(u"callStage"_qs);
    // The bar has no object name to look for, so it is found by its class; inherits() also matches
    // the types derived from it that a style supplies.
    const QList<QQuickItem *> bars = stage->findChildren<QQuickItem *>();
    const auto bar = std::find_if(bars.cbegin(), bars.cend(),
                                  [](const QQuickItem *item) { return item->inherits("QQuickScrollBar"); });
    QVERIFY(bar != bars.cend());
    const auto *handle = (*bar)->property("contentItem").value<QQuickItem *>();
    // Holds in both directions: the bar must show when the stage can scroll and must not when it
    // cannot. A handle at half opacity or less counts as not showing.
    QCOMPARE((*bar)->isVisible() && handle->opacity() > 0.5, stage->property("interactive").toBool());
    checkRound(m_window.get(), shown(u"callScreen"_qs),
               QStringList{u"leaveCallScreen"_qs, u"shrinkCall"_qs} + controls + QStringList{u"hangUp"_qs});
    saveShots(u"screen-"_qs + kind);

    // The side panes under the controls: the tabs bring their pane into sight with them, whether
    // the keyboard reaches them or a tab is clicked at the stage's foot, and the pane keeps room
    // for several lines above End call, clear of the stage's scroll bar.
    const auto bottom = [](const QQuickItem *item) { return item->mapToScene(QPointF(0, item->height())).y(); };
    const qreal barLeft = (*bar)->mapToScene(QPointF()).x();
    // Returns what is out of place, or an empty text. The later checks run only while nothing has
    // been found, which also means sidePane is known to exist before its height and edge are read.
    const auto panesHidden = [&] {
        QStringList out;
        for (const QString &name : {u"sidePanes"_qs, u"sidePane"_qs}) {
            const QQuickItem *item = shown(name);
            if (!item || !wholeInView(item) || bottom(item) > shown(u"hangUp"_qs)->mapToScene(QPointF()).y())
                out += name;
        }
        if (out.isEmpty() && shown(u"sidePane"_qs)->height() < 80)
            out += u"sidePane: %1 points"_qs.arg(shown(u"sidePane"_qs)->height());
        if (out.isEmpty()
            && shown(u"sidePane"_qs)->mapToScene(QPointF(shown(u"sidePane"_qs)->width(), 0)).x() > barLeft)
            out += u"sidePane under the scroll bar"_qs;
        return out.join(u", "_qs);
    };
    // Back to the top, so that it is the keyboard's arrival that has to scroll the tabs into view.
    stage->setProperty("contentY", 0);
    // Thirty presses at most: if the focus never gets to the tabs, the loop ends and the check
    // after it fails instead of hanging.
    for (int press = 0; press < 30 && !shown(u"sidePanes"_qs)->isAncestorOf(m_window->activeFocusItem()); ++press)
        walkFocus(m_window.get(), 1);
    QVERIFY(shown(u"sidePanes"_qs)->isAncestorOf(m_window->activeFocusItem()));
    QTRY_VERIFY2(panesHidden().isEmpty(), qPrintable(u"keyboard on the tabs, out of sight: "_qs + panesHidden()));
    for (const QString &pane : {u"Contact"_qs, u"Earlier"_qs, u"Notes"_qs}) {
        // Scrolled as far as shows the tabs just above End call, as a person scrolling to them.
        QQuickItem *tabs = shown(u"sidePanes"_qs);
        // Mapping to the content item gives a position that does not depend on the present scroll.
        // With the tabs' foot at 600 and a stage 400 high, contentY becomes 600 + 8 - 400 = 208,
        // which puts that foot at 392, 8 points above the stage's edge.
        stage->setProperty(
            "contentY",
            tabs->mapToItem(stage->property("contentItem").value<QQuickItem *>(), QPointF(0, tabs->height())).y() + 8
                - stage->height());
        QTRY_VERIFY(wholeInView(tabs));
        QQuickItem *tab = nullptr;
        for (QQuickItem *item : tabs->childItems()) {
            if (item->property("text").toString() == pane)
                tab = item;
        }
        QVERIFY2(tab, qPrintable(pane));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                          tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2)).toPoint());
        QTRY_VERIFY2(panesHidden().isEmpty(), qPrintable(pane + u": out of sight: "_qs + panesHidden()));
    }
    saveShots(u"screen-panes-"_qs + kind);
    stage->setProperty("contentY", 0);

    // An offer arrives over the screen: it slides in as a call-waiting strip.
    coordinator.offerPart().setOffers(
        {{u"o1"_qs, u"4805550999"_qs, u"Cy Diaz"_qs, u"L1"_qs, CallBarWords::IncomingPhase::ringing}});
    QQuickItem *overlay = shown(u"incomingOverlay"_qs);
    // Both waits are needed, in this order: waiting only for the end would succeed at once, before
    // the slide had begun.
    QTRY_VERIFY(overlay->property("entering").toBool());
    QTRY_VERIFY(!overlay->property("entering").toBool());
    QVERIFY(shown(u"callWaiting"_qs));
    saveShots(u"screen-"_qs + kind + u"-offer"_qs);
    coordinator.offerPart().setOffers({});
}

// All four combinations of the two flags. Being on changes the tile and its symbol but leaves the
// caption's colour, while danger changes all three.
void TestCallScreenViews::stageTilesShowTheirState_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("danger");
    QTest::addColumn<QList<Theme::Entry>>("colours"); // tile, symbol, caption
    QTest::newRow("plain") << false << false << QList{Theme::ControlFill, Theme::Ink, Theme::InkSoft};
    QTest::newRow("on") << true << false << QList{Theme::Ink, Theme::Page, Theme::InkSoft};
    QTest::newRow("danger") << false << true << QList{Theme::RedWash, Theme::RedFill, Theme::Red};
    QTest::newRow("danger wins over on") << true << true << QList{Theme::RedWash, Theme::RedFill, Theme::Red};
}

// Loads one button by itself and checks its colours, measures and presses. The outer item is named
// "probe" and counts presses; the identifier names the inner button, which is what gets clicked.
void TestCallScreenViews::stageTilesShowTheirState()
{
    QFETCH(bool, on);
    QFETCH(bool, danger);
    QFETCH(QList<Theme::Entry>, colours);
    show(QStringLiteral("StageButton { objectName: \"probe\"; property int presses: 0; identifier: \"probeButton\";"
                        " symbol: \"mic\"; title: \"A caption much wider than its tile\"; size: 60;"
                        " on: %1; danger: %2; onClicked: presses++ }")
             .arg(on ? u"true" : u"false", danger ? u"true" : u"false"));
    // The expected colours come from the theme attached to this window, so the rows can name
    // palette entries instead of fixed colours.
    auto *theme = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_window.get()));
    QQuickItem *probe = shown(u"probe"_qs);
    QQuickItem *tile = shown(u"stageTile"_qs);
    QQuickItem *symbol = shown(u"stageSymbol"_qs);
    QQuickItem *caption = shown(u"stageCaption"_qs);
    QVERIFY(probe && tile && symbol && caption);
    QCOMPARE(tile->property("color").value<QColor>(), theme->color(colours.at(0)));
    QCOMPARE(symbol->property("color").value<QColor>(), theme->color(colours.at(1)));
    QCOMPARE(caption->property("color").value<QColor>(), theme->color(colours.at(2)));
    // The symbol takes a third of the tile: 0.33 * 60 is 19.8 points.
    QCOMPARE(symbol->property("size").toReal(), 0.33 * 60);
    QCOMPARE(caption->property("font").value<QFont>().pointSizeF(), TypeScale::system(12.5).pointSizeF());
    // The column is the tile and 22 points; a longer caption stays whole on one line, centred.
    QCOMPARE(probe->implicitWidth(), 82.0);
    QVERIFY(caption->width() > 82);
    QCOMPARE(caption->mapToScene(QPointF(caption->width() / 2, 0)).x(),
             tile->mapToScene(QPointF(tile->width() / 2, 0)).x());

    click(u"probeButton"_qs);
    QTRY_COMPARE(probe->property("presses").toInt(), 1);
    // Disabled: drawn at 0.45 and deaf to presses.
    probe->setEnabled(false);
    QQuickItem *button = shown(u"probeButton"_qs);
    // The outer item was disabled, but it is the button inside it that fades.
    QCOMPARE(button->opacity(), 0.45);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    // That nothing happens cannot be polled for, as the count is already 1 and would match at
    // once. The event queue is drained first, so a press that did get through would have been
    // counted.
    eventsSettled();
    QCOMPARE(probe->property("presses").toInt(), 1);
}

// The .moc file is included after this because the Q_OBJECT class is defined in a .cpp file and
// its generated code needs to see that definition.
OSTRANE_TEST_MAIN(TestCallScreenViews)
#include "tst_CallScreenViews.moc"
