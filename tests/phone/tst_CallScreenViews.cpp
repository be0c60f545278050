#include "phone/PhoneViewsTest.h"

#include "support/TestRegistry.h"

using namespace ostrane;
using namespace ostrane::test;
using namespace ostrane::test::phoneviews;

/// The call screen: the call's controls, recording, notes and the caller's side pane.
class TestCallScreenViews : public PhoneViewsTest
{
    Q_OBJECT

private Q_SLOTS:
    void callScreenRunsTheCall_data();
    void callScreenRunsTheCall();
    void recordingStartsAndStops();
    void callScreenNotes_data();
    void callScreenNotes();
    void callScreenSideKnowsTheCaller_data();
    void callScreenSideKnowsTheCaller();
};

void TestCallScreenViews::callScreenRunsTheCall_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::newRow("wide-light") << QSize(1000, 700) << false;
    QTest::newRow("narrow-dark") << QSize(700, 640) << true;
    QTest::newRow("smallest-light") << QSize(820, 560) << false;
}

void TestCallScreenViews::callScreenRunsTheCall()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    CallFixture &call = answeredRealCall();
    QTRY_COMPARE(call.stateOf(), QStringLiteral("active"));
    CallRecordingView recording;
    recording.recording = true;
    call.coordinator->control().setRecordings({{callId, {recording, std::nullopt, std::nullopt}}});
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
    QVERIFY(!m_shell.showingCall());
    QCOMPARE(call.stateOf(), QStringLiteral("active"));
    click(QStringLiteral("hangUp"));
    QTRY_COMPARE(call.hangupBody().isEmpty(), false);
    QTRY_COMPARE(call.stateOf(), QStringLiteral("ended"));
}

void TestCallScreenViews::recordingStartsAndStops()
{
    ControlFixture &call = controlledCall();
    CallRecordingView offered;
    offered.shown = true;
    offered.recording = false;
    offered.can_start = true;
    call.coordinator->control().setRecordings({{callId, {offered, std::nullopt, std::nullopt}}});
    const QJsonObject running{{u"shown"_qs, true},        {u"recording"_qs, true},  {u"paused"_qs, false},
                              {u"can_change"_qs, true},   {u"can_start"_qs, false}, {u"can_restart"_qs, false},
                              {u"started_by_me"_qs, true}};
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
    QCOMPARE(call.api.requestsTo("POST", call.path(u"recording"_qs)).size(), 1);

    QJsonObject stopped = running;
    stopped.insert(u"recording"_qs, false);
    call.api.route("POST", call.path(u"recording"_qs), StubResponse::data(stopped));
    pickRow(QStringLiteral("recordingMenu"), 1);
    QTRY_VERIFY(shown(QStringLiteral("confirmStopRecording")));
    click(QStringLiteral("confirmStopRecording"));
    QTRY_COMPARE(call.bodies("POST", call.path(u"recording"_qs)).size(), 2);
    QCOMPARE(call.bodies("POST", call.path(u"recording"_qs)).last(), (QJsonObject{{u"action"_qs, u"stop"_qs}}));
    QTRY_VERIFY(!shown(QStringLiteral("recordingMenu")));
}

void TestCallScreenViews::callScreenNotes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1000, 700);
    QTest::newRow("narrow") << QSize(700, 860);
}

void TestCallScreenViews::callScreenNotes()
{
    QFETCH(QSize, size);
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"));
    StubApiServer &server = call.api;
    server.route("GET", call.path(u"notes"_qs), StubResponse::data(QJsonArray{}));
    showScreen(size);
    QTRY_COMPARE(server.requestsTo("GET", call.path(u"notes"_qs)).size(), 1);
    QCOMPARE(shown(u"callSideColumn"_qs) != nullptr, size.width() >= 760);
    QCOMPARE(shown(u"sidePanes"_qs) != nullptr, size.width() < 760);
    if (size.width() >= 760) {
        QCOMPARE(text(u"contactName"_qs), u"Ann"_qs);
        QCOMPARE(text(u"contactSubtitle"_qs), u"Not in your contacts"_qs);
        QVERIFY(!shown(u"openContact"_qs));
    }

    // Ctrl+Return adds the trimmed note; the list is read again and the box empties.
    const QJsonObject added = callNote(u"n1"_qs, u"Gate code 4411"_qs);
    server.route("POST", call.path(u"notes"_qs), StubResponse::data(added));
    server.route("GET", call.path(u"notes"_qs), StubResponse::data(QJsonArray{added}));
    click(u"noteField"_qs);
    typeKeys(u" Gate code 4411"_qs);
    QCOMPARE(text(u"noteCounter"_qs), u"14 / 2,000"_qs);
    // Return alone adds nothing: the one note the server gets below is the Ctrl+Return's.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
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
    QCOMPARE(server.requestsTo("POST", call.path(u"notes"_qs)).size(), 2);
    if (size.width() >= 760)
        return;

    // The narrow screen's other panes, one at a time.
    const auto tab = [this](const QString &title) -> QQuickItem * {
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
    QVERIFY(shown(u"earlierList"_qs));
}

void TestCallScreenViews::callScreenSideKnowsTheCaller_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestCallScreenViews::callScreenSideKnowsTheCaller()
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
    const auto earlier = [](const QString &id, int daysAgo, int talk) {
        QJsonObject record = callJson(id, u"+15551230000"_qs, 0, talk);
        record.insert(u"start_time"_qs, QDateTime::currentDateTimeUtc().addDays(-daysAgo).toString(Qt::ISODate));
        return record;
    };
    server.route("GET", u"call-history"_qs,
                 pageJson(QJsonArray{earlier(u"h1"_qs, 1, 65), earlier(u"h2"_qs, 3, 0)}, 1, 2, 1).withDelay(300));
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
    QVERIFY(
        m_window->findChild<QQuickItem *>(u"callScreen"_qs)->setProperty("contacts", QVariant::fromValue(&contacts)));

    QTRY_COMPARE(text(u"contactName"_qs), u"Ann Lee"_qs);
    QVERIFY(shown(u"openContact"_qs));
    // Both numbers are listed; the one calling is marked.
    QTRY_VERIFY(shown(u"contactNumber-n1"_qs));
    QVERIFY(shown(u"contactNumber-n2"_qs));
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
    QVERIFY2(asked.first().query.contains(u"q=5551230000"_qs), qPrintable(asked.first().query));
    saveShot(u"screen-side-"_qs + QString::fromLatin1(QTest::currentDataTag()));

    // "Open" leaves the call screen for the contact.
    click(u"openContact"_qs);
    QTRY_VERIFY(!m_shell.showingCall());
    QCOMPARE(m_shell.section(), std::optional(MacShell::Section::contacts));
    QVERIFY(m_shell.contactRequest());
    QCOMPARE(m_shell.contactRequest()->id, u"k1"_qs);
}

OSTRANE_TEST_MAIN(TestCallScreenViews)
#include "tst_CallScreenViews.moc"
