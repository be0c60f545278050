#include "phone/PhoneViewsTest.h"

#include "support/TestRegistry.h"

using namespace ostrane;
using namespace ostrane::test;
using namespace ostrane::test::phoneviews;

/// The call screen: the call's controls, transfer, recording, merge into a room, voicemail drop,
/// notes, the caller's side pane and the room bar.
class TestCallScreenViews : public PhoneViewsTest
{
    Q_OBJECT

private Q_SLOTS:
    void callScreenRunsTheCall_data();
    void callScreenRunsTheCall();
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

void TestCallScreenViews::transferPickerHandsTheCallOn_data()
{
    QTest::addColumn<bool>("talkFirst");
    QTest::newRow("blind") << false;
    QTest::newRow("with consultation") << true;
}

void TestCallScreenViews::transferPickerHandsTheCallOn()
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
    QVERIFY(!shown(QStringLiteral("talkFirst-600")));
    if (!talkFirst)
        saveShots(QStringLiteral("transferpicker"));
    if (!talkFirst) {
        const QSize size = m_window->size();
        m_window->resize(820, 560);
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
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    typeKeys(QStringLiteral("bo"));
    QTRY_VERIFY(!shown(QStringLiteral("transferTo-205")));

    if (!talkFirst) {
        server.route("POST", call.path(u"transfer"_qs), StubResponse::data(call.call(u"ended"_qs)));
        click(QStringLiteral("transferTo-204"));
        QTRY_VERIFY(!shown(QStringLiteral("transferPicker")));
        QTRY_COMPARE(call.bodies("POST", call.path(u"transfer"_qs)), (QList<QJsonObject>{{{u"to"_qs, u"204"_qs}}}));
        return;
    }

    // Talk first holds the call and places the consultation call, which names it.
    server.route("POST", call.path(u"hold"_qs), StubResponse::data(call.call(u"active"_qs)));
    server.route("POST", u"calls"_qs, ControlFixture::apiError(422));
    click(QStringLiteral("talkFirst-204"));
    QTRY_VERIFY(!shown(QStringLiteral("transferPicker")));

    QTRY_COMPARE(server.requestsTo("POST", u"calls"_qs).size(), 1);
    const QJsonObject placed = call.bodies("POST", u"calls"_qs).first();
    QCOMPARE(placed.value(u"to"_qs).toString(), QStringLiteral("204"));
    QCOMPARE(placed.value(u"consult_for"_qs).toString(), callId);
    QTRY_VERIFY(call.entry()->isHeld());

    // Once the consultation call talks, the bar completes the transfer into it.
    call.addCall(test::otherCallId, QStringLiteral("Bo Chen"), callId);
    QTRY_VERIFY(shown(QStringLiteral("completeTransfer")));
    QCOMPARE(text(QStringLiteral("cancelConsult")), QStringLiteral("Cancel, back to Ann"));
    saveShot(QStringLiteral("callbar-consulting"));
    server.route("POST", call.path(u"transfer"_qs), StubResponse::data(call.call(u"ended"_qs)));
    click(QStringLiteral("completeTransfer"));
    QTRY_COMPARE(call.bodies("POST", call.path(u"transfer"_qs)),
                 (QList<QJsonObject>{{{u"consult_call_id"_qs, test::otherCallId}}}));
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

void TestCallScreenViews::mergeShowsTheRoom()
{
    ControlFixture &call = controlledCall();
    call.addCall(test::otherCallId, QStringLiteral("Bob"));
    const QString shownId = call.coordinator->shownCall()->id;
    const QString otherId = shownId == callId ? test::otherCallId : callId;
    QJsonObject inRoom = call.call(u"active"_qs, shownId);
    inRoom.insert(u"conference_id"_qs, u"room-9"_qs);
    call.api.route("POST", call.path(u"conference"_qs, shownId), StubResponse::data(inRoom));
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
    QTRY_COMPARE(call.bodies("POST", call.path(u"conference"_qs, shownId)),
                 (QList<QJsonObject>{{{u"merge_call_id"_qs, otherId}}}));

    // The bar becomes the room's console: its name, the member stack and the participants.
    QTRY_COMPARE(text(QStringLiteral("callName")), QStringLiteral("Weekly sync"));
    QTRY_VERIFY(shown(QStringLiteral("showParticipants")));
    QVERIFY(shown(QStringLiteral("hostControls")));
    QVERIFY(!shown(QStringLiteral("transfer")));
    click(QStringLiteral("showParticipants"));
    QTRY_VERIFY(shown(QStringLiteral("participant-2")));
    QCOMPARE(text(QStringLiteral("participantState-2")), QStringLiteral("talking"));
    QVERIFY(!shown(QStringLiteral("participantMenu-1")));
    saveShots(QStringLiteral("callbar-room"));

    // A host action goes to the room; the room is read again every 3 seconds meanwhile.
    call.api.route("POST", u"conferences/room-9/mute-others"_qs, StubResponse::data(QJsonValue::Null));
    pickRow(QStringLiteral("hostControls"), 0);
    QTRY_COMPARE(call.api.requestsTo("POST", u"conferences/room-9/mute-others"_qs).size(), 1);
    const qsizetype reads = call.api.requestsTo("GET", u"conferences/room-9"_qs).size();
    QTRY_VERIFY_WITH_TIMEOUT(call.api.requestsTo("GET", u"conferences/room-9"_qs).size() > reads, 5000);
}

void TestCallScreenViews::voicemailDropLeavesTheCall()
{
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"), {u"hosted_pbx"_qs});
    makeOutgoing(*call.coordinator);
    StubApiServer &server = call.api;
    server.route("GET", u"tenants/t1/audio-files"_qs,
                 StubResponse::data(QJsonArray{audioFile(u"f1"_qs, u"B10"_qs, u"phone/f1"_qs, 75),
                                               audioFile(u"f2"_qs, u""_qs, QJsonValue::Null, QJsonValue::Null),
                                               audioFile(u"f3"_qs, u"b2"_qs, u"phone/f3"_qs, QJsonValue::Null)}));
    server.route("POST", call.path(u"voicemail-drop/prepare"_qs),
                 ControlFixture::apiError(422, u"not_ready"_qs, u"That recording is still converting."_qs));
    showDock();

    // The files are read when the control shows, and again at every opening of the picker.
    const QString files = u"tenants/t1/audio-files"_qs;
    QTRY_VERIFY(!server.requestsTo("GET", files).isEmpty());
    const qsizetype reads = server.requestsTo("GET", files).size();
    click(QStringLiteral("voicemailDrop"));
    QTRY_VERIFY(server.requestsTo("GET", files).size() > reads);
    QTRY_VERIFY(shown(QStringLiteral("dropRecording-b2")));
    // By name, digits by their value; the file without phone audio cannot be chosen.
    const auto top = [this](const QString &name) { return shown(name)->mapToScene({0, 0}).y(); };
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
    QTRY_VERIFY(shown(u"dropAndLeave"_qs));
    QVERIFY(!shown(u"dropAndLeave"_qs)->isEnabled());
    QVERIFY(!shown(u"dropProblem"_qs));
    QTRY_VERIFY(shown(u"dropAndLeave"_qs)->isEnabled());
    saveShots(u"drop-ready"_qs);
    QCOMPARE(call.bodies("POST", call.path(u"voicemail-drop/prepare"_qs)),
             (QList<QJsonObject>{{{u"audio_file_id"_qs, u"f3"_qs}}, {{u"audio_file_id"_qs, u"f1"_qs}}}));

    server.route("POST", call.path(u"voicemail-drop"_qs), StubResponse::data(call.call(u"ended"_qs)));
    click(u"dropAndLeave"_qs);
    QTRY_VERIFY(!shown(u"dropPicker"_qs));
    QTRY_COMPARE(call.bodies("POST", call.path(u"voicemail-drop"_qs)),
                 (QList<QJsonObject>{{{u"audio_file_id"_qs, u"f1"_qs}, {u"version"_qs, u"v7"_qs}}}));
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

void TestCallScreenViews::roomBarActsOnTheRoom()
{
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"));
    StubApiServer &server = call.api;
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
    call.coordinator->control().setRooms({{callId, u"room-9"_qs}});
    showScreen(QSize(1000, 900));

    QTRY_VERIFY(shown(u"roomBar"_qs));
    // Once the room has been read the stage shows it, and its lock.
    QTRY_COMPARE(text(u"memberCount"_qs), u"2 participants"_qs);
    QCOMPARE(text(u"callName"_qs), u"Weekly sync"_qs);
    QVERIFY(shown(u"participant-2"_qs));
    QVERIFY(shown(u"lockedBadge"_qs));
    QTRY_COMPARE(text(u"lockRoom"_qs), u"Unlock"_qs);
    QTRY_COMPARE(text(u"dialIn-b1"_qs), u"(415) 555-0123, then 800"_qs);
    QCOMPARE(text(u"participantPin"_qs), u"4411"_qs);
    QCOMPARE(text(u"coworkersDial"_qs), u"Coworkers can also dial *88 from any phone on the account."_qs);
    QVERIFY(!shown(u"contactSection"_qs));
    QVERIFY(!shown(u"callNotes"_qs));
    saveShots(u"screen-room"_qs);

    click(u"muteOthers"_qs);
    click(u"unmuteAll"_qs);
    click(u"lockRoom"_qs);
    for (const QString &action : {u"mute-others"_qs, u"unmute-all"_qs, u"unlock"_qs})
        QTRY_COMPARE(server.requestsTo("POST", u"conferences/room-9/"_qs + action).size(), 1);
    QVERIFY(server.requestsTo("POST", u"conferences/room-9/lock"_qs).isEmpty());
}

OSTRANE_TEST_MAIN(TestCallScreenViews)
#include "tst_CallScreenViews.moc"
