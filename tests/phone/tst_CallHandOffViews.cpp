/*
 * Drives the call screen with clicks and keys against a stub API server, then checks what is on
 * screen and which requests and JSON bodies went out. The tests share one pattern: take the
 * controlled call from the fixture, route the answers the app will ask for, show the dock or the
 * full screen, then act. An answer has to be routed before the click that needs it, and routing
 * the same path again replaces the earlier answer, which is how a refusal later turns into a
 * success. The UI reacts asynchronously, so the first check after an action usually retries, and
 * plain checks follow once that state is known to be reached.
 */
#include "phone/PhoneViewsTest.h"

#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"

using namespace ostrane;
using namespace ostrane::test;
using namespace ostrane::test::phoneviews;

/// The call screen's hand-off controls on a call the server has confirmed: transfer, merge into a
/// room, voicemail drop, and the room bar.
class TestCallHandOffViews : public PhoneViewsTest
{
    Q_OBJECT

private Q_SLOTS:
    void transferPickerHandsTheCallOn_data();
    void transferPickerHandsTheCallOn();
    void mergeShowsTheRoom();
    void voicemailDropLeavesTheCall();
    void roomBarActsOnTheRoom();
};

// Both rows run the same script up to the search; talkFirst then picks the direct transfer or the
// one with a consultation call.
void TestCallHandOffViews::transferPickerHandsTheCallOn_data()
{
    QTest::addColumn<bool>("talkFirst");
    QTest::newRow("blind") << false;
    QTest::newRow("with consultation") << true;
}

// Opens the picker, checks which targets offer which buttons, narrows the list and transfers to
// 204. Both paths end in a POST to the same transfer path and differ in the body: "to" with the
// number for a blind transfer, "consult_call_id" after a consultation.
void TestCallHandOffViews::transferPickerHandsTheCallOn()
{
    QFETCH(bool, talkFirst);
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"));
    // Signing in bound the coordinator afresh; the call's calling record places the next call.
    call.coordinator->registration().setDevice(call.device());
    StubApiServer &server = call.api;
    routeTransferTargets(server);
    showDock();

    click(QStringLiteral("transfer"));
    QTRY_VERIFY(shown(QStringLiteral("transferPicker")));
    // The returned names must include the picker's own model, so the check fails if that model was
    // not among those tested.
    QVERIFY(testEveryModel(m_window.get()).contains(u"ostrane::TransferRowsModel"_qs));
    QTRY_VERIFY(shown(QStringLiteral("transferTo-204")));
    QTRY_VERIFY(shown(QStringLiteral("voicemailTo-204")));
    // The absent buttons are checked only after 204's buttons have appeared; on a list that is
    // still empty these checks would pass without proving anything.
    QVERIFY(!shown(QStringLiteral("voicemailTo-205")));
    QVERIFY(!shown(QStringLiteral("talkFirst-600")));
    // Both data rows reach this point in the same state, so the pictures and the small-window
    // check are done in the blind one only.
    if (!talkFirst)
        saveShots(QStringLiteral("transferpicker"));
    if (!talkFirst) {
        const QSize size = m_window->size();
        m_window->resize(820, 560);
        checkRound(m_window.get(), shown(QStringLiteral("transferPicker")),
                   {QStringLiteral("transferSearch"), QStringLiteral("voicemailTo-204"),
                    QStringLiteral("transferTo-204"), QStringLiteral("transferTo-205")});
        // Back to the earlier size, so that the search and the transfer run at the same window
        // size in both data rows.
        m_window->resize(size);
    }
    // The search narrows the list; a query that matches nothing says so.
    click(QStringLiteral("transferSearch"));
    typeKeys(QStringLiteral("zz"));
    QTRY_COMPARE(text(QStringLiteral("transferStatus")),
                 QStringLiteral("Nothing matches “zz”. Type a whole number to call it."));
    // One Backspace for each typed "z". With the field not emptied, the next query would be "zzbo"
    // and would match nothing.
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    typeKeys(QStringLiteral("bo"));
    // "bo" has to drop 205 and keep 204, whose buttons are clicked next.
    QTRY_VERIFY(!shown(QStringLiteral("transferTo-205")));

    if (!talkFirst) {
        server.route("POST", CallFixture::path(u"transfer"_qs), StubResponse::data(call.call(u"ended"_qs)));
        click(QStringLiteral("transferTo-204"));
        QTRY_VERIFY(!shown(QStringLiteral("transferPicker")));
        // The whole list of bodies is compared, so a second request or an extra field fails as
        // well.
        QTRY_COMPARE(call.bodies("POST", call.path(u"transfer"_qs)), (QList<QJsonObject>{{{u"to"_qs, u"204"_qs}}}));
        // The blind transfer has ended the call, and the consultation steps below need it alive.
        return;
    }

    // Talk first holds the call and places the consultation call, which names it.
    server.route("POST", CallFixture::path(u"hold"_qs), StubResponse::data(call.call(u"active"_qs)));
    // The server refuses to place the consultation call, but the stub still records the request,
    // and its body is what is checked. The call itself is added by hand further down.
    server.route("POST", u"calls"_qs, ControlFixture::apiError(422));
    click(QStringLiteral("talkFirst-204"));
    QTRY_VERIFY(!shown(QStringLiteral("transferPicker")));

    // The wait must come before the body is read, because first() must not be called on an empty
    // list.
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
    server.route("POST", CallFixture::path(u"transfer"_qs), StubResponse::data(call.call(u"ended"_qs)));
    click(QStringLiteral("completeTransfer"));
    QTRY_COMPARE(call.bodies("POST", call.path(u"transfer"_qs)),
                 (QList<QJsonObject>{{{u"consult_call_id"_qs, test::otherCallId}}}));
}

// Merges two calls through the picker and follows the bar as it turns into the room's console. The
// app learns of the room from the conference_id in the merge answer and then reads the room by
// that id.
void TestCallHandOffViews::mergeShowsTheRoom()
{
    ControlFixture &call = controlledCall();
    call.addCall(test::otherCallId, QStringLiteral("Bob"));
    // The coordinator decides which of the two calls is shown, so the test asks for it and derives
    // the other id. The routes and button names below are built from these two ids.
    const QString shownId = call.coordinator->shownCall()->id;
    const QString otherId = shownId == callId ? test::otherCallId : callId;
    // The shown call stays active and now names its room, while the merged call reads as ended.
    QJsonObject inRoom = call.call(u"active"_qs, shownId);
    inRoom.insert(u"conference_id"_qs, u"room-9"_qs);
    call.api.route("POST", CallFixture::path(u"conference"_qs, shownId), StubResponse::data(inRoom));
    call.api.route("GET", CallFixture::path({}, otherId), StubResponse::data(call.call(u"ended"_qs, otherId)));
    call.api.route("GET", u"conferences/room-9"_qs, StubResponse::data(weeklySync(false)));
    showDock();

    click(QStringLiteral("transfer"));
    QTRY_VERIFY(shown(QStringLiteral("transferPicker")));
    QVERIFY(testEveryModel(m_window.get()).contains(u"ostrane::OtherCallsModel"_qs));
    // A failure prints the shown call's id and the states of the other and the shown call, in that
    // order, since the ids can be either way round.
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
    // The row is picked by position: row 0 is the mute-others action, so a change in the menu's
    // order changes what is pressed here.
    pickRow(QStringLiteral("hostControls"), 0);
    QTRY_COMPARE(call.api.requestsTo("POST", u"conferences/room-9/mute-others"_qs).size(), 1);
    // Counted after the action, so only a later read can satisfy the wait. Its 5000 ms cover one
    // 3-second period with 2 seconds to spare.
    const qsizetype reads = call.api.requestsTo("GET", u"conferences/room-9"_qs).size();
    QTRY_VERIFY_WITH_TIMEOUT(call.api.requestsTo("GET", u"conferences/room-9"_qs).size() > reads, 5000);
}

// Walks the drop picker through its states: list read, recording refused, recording being
// prepared, ready, dropped. The prepare answer supplies the version that the final drop request
// must send back.
void TestCallHandOffViews::voicemailDropLeavesTheCall()
{
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"), {u"hosted_pbx"_qs});
    makeOutgoing(*call.coordinator);
    StubApiServer &server = call.api;
    // The files cover three cases: f1 is complete, f2 has no name, phone audio or length, and f3
    // has phone audio but no length.
    server.route("GET", u"tenants/t1/audio-files"_qs,
                 StubResponse::data(QJsonArray{audioFile(u"f1"_qs, u"B10"_qs, u"phone/f1"_qs, 75),
                                               audioFile(u"f2"_qs, u""_qs, QJsonValue::Null, QJsonValue::Null),
                                               audioFile(u"f3"_qs, u"b2"_qs, u"phone/f3"_qs, QJsonValue::Null)}));
    server.route("POST", CallFixture::path(u"voicemail-drop/prepare"_qs),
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
    // 75 seconds read as 1:15.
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
        "POST", CallFixture::path(u"voicemail-drop/prepare"_qs),
        StubResponse::data(QJsonObject{{u"version"_qs, u"v7"_qs}, {u"name"_qs, u"B10"_qs}, {u"seconds"_qs, 75}})
            .withDelay(400));
    click(u"dropRecording-B10"_qs);
    QTRY_VERIFY(shown(u"dropAndLeave"_qs));
    QVERIFY(!shown(u"dropAndLeave"_qs)->isEnabled());
    QVERIFY(!shown(u"dropProblem"_qs));
    QTRY_VERIFY(shown(u"dropAndLeave"_qs)->isEnabled());
    saveShots(u"drop-ready"_qs);
    // One prepare request for each choice, in the order clicked: b2 is f3 and was refused, B10 is
    // f1 and succeeded.
    QCOMPARE(call.bodies("POST", call.path(u"voicemail-drop/prepare"_qs)),
             (QList<QJsonObject>{{{u"audio_file_id"_qs, u"f3"_qs}}, {{u"audio_file_id"_qs, u"f1"_qs}}}));

    server.route("POST", CallFixture::path(u"voicemail-drop"_qs), StubResponse::data(call.call(u"ended"_qs)));
    click(u"dropAndLeave"_qs);
    QTRY_VERIFY(!shown(u"dropPicker"_qs));
    // The version is the one from the prepare answer, so the drop names exactly the recording that
    // was made ready.
    QTRY_COMPARE(call.bodies("POST", call.path(u"voicemail-drop"_qs)),
                 (QList<QJsonObject>{{{u"audio_file_id"_qs, u"f1"_qs}, {u"version"_qs, u"v7"_qs}}}));
}

// Shows the full screen for a call that is already in a room, and checks the room's details, the
// dial-in words and the three room actions.
void TestCallHandOffViews::roomBarActsOnTheRoom()
{
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"));
    StubApiServer &server = call.api;
    // With true the room comes back locked; the badge, the "Unlock" label and the unlock request
    // below depend on it.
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
    // There is deliberately no route for "lock": the room is already locked, so the lock button
    // must ask for the opposite.
    for (const QString &action : {u"mute-others"_qs, u"unmute-all"_qs, u"unlock"_qs})
        server.route("POST", u"conferences/room-9/"_qs + action, StubResponse::data(QJsonValue::Null));
    // Puts the call into the room directly, without going through a merge, before the screen is
    // built.
    call.coordinator->control().setRooms({{callId, u"room-9"_qs}});
    showScreen(QSize(1000, 900));

    QTRY_VERIFY(shown(u"roomBar"_qs));
    // Once the room has been read the stage shows it, and its lock.
    QTRY_COMPARE(text(u"memberCount"_qs), u"2 participants"_qs);
    QCOMPARE(text(u"callName"_qs), u"Weekly sync"_qs);
    QVERIFY(shown(u"participant-2"_qs));
    QVERIFY(shown(u"lockedBadge"_qs));
    QTRY_COMPARE(text(u"lockRoom"_qs), u"Unlock"_qs);
    // Built from the bridge number and the line's extension: +14155550123 and 800 give this text.
    QTRY_COMPARE(text(u"dialIn-b1"_qs), u"(415) 555-0123, then 800"_qs);
    QCOMPARE(text(u"participantPin"_qs), u"4411"_qs);
    QCOMPARE(text(u"coworkersDial"_qs), u"Coworkers can also dial *88 from any phone on the account."_qs);
    // The screen's controls and its side read the one answer.
    QVERIFY(requestsSettled());
    QCOMPARE(server.requestsTo("GET", u"me/conference"_qs).size(), 1);
    // The sections about a single caller have no place while the call is in a room.
    QVERIFY(!shown(u"contactSection"_qs));
    QVERIFY(!shown(u"callNotes"_qs));
    saveShots(u"screen-room"_qs);

    click(u"muteOthers"_qs);
    click(u"unmuteAll"_qs);
    click(u"lockRoom"_qs);
    for (const QString &action : {u"mute-others"_qs, u"unmute-all"_qs, u"unlock"_qs})
        QTRY_COMPARE(server.requestsTo("POST", u"conferences/room-9/"_qs + action).size(), 1);
    // Checked last, after the unlock request has arrived, so the click on the lock button has
    // already had its effect.
    QVERIFY(server.requestsTo("POST", u"conferences/room-9/lock"_qs).isEmpty());
}

OSTRANE_TEST_MAIN(TestCallHandOffViews)
#include "tst_CallHandOffViews.moc"
