#include "phone/PhoneViewsTest.h"

#include "support/QuietPeriod.h"
#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/coordinator/IncomingStand.h"

#include <QSignalSpy>

using namespace ostrane;
using namespace ostrane::test;
using namespace ostrane::test::phoneviews;

/// The incoming panels and the call dock at the foot of the window: answer and decline, the call
/// bar over a real call (hang up, keys, devices, call waiting, park, a company room's
/// conference), a conference's hang-up, a held call's transfer and the keyboard's hang-up.
class TestCallDockViews : public PhoneViewsTest
{
    Q_OBJECT

private Q_SLOTS:
    void incomingPanelsAnswerAndDecline();
    void offerStormShowsAFewCardsAndListsTheRest();
    void dockShowsTheCallAndHangsUp();
    void aReconnectingCallSaysHowLongItKeepsTrying();
    void callBarHandlesARealCall();
    void conferenceHangUpAsksFirst();
    void callBarSendsKeysAndOpensDevices();
    void callWaitingHoldsThenAnswers();
    void parkFromTheBar_data();
    void parkFromTheBar();
    void heldCallTransfersFromItsRow();
    void conferenceMenuStartsInACompanyRoom();
    void returnHangsUpAndTheDialFieldTakesTheKeyboard_data();
    void returnHangsUpAndTheDialFieldTakesTheKeyboard();
};

void TestCallDockViews::incomingPanelsAnswerAndDecline()
{
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.registration().setOptions(options(true, {line(QStringLiteral("L1"), QStringLiteral("204"))}));
    coordinator.registration().setDevice(device(m_calls->fixture.serverText(), QStringLiteral("L1")));
    show(QStringLiteral("IncomingOverlay { anchors.fill: parent; coordinator: window.coordinator }"));
    using Phase = CallBarWords::IncomingPhase;
    const QList<MacCallCoordinator::Offer> offers{{QStringLiteral("c1"), QStringLiteral("4805550123"),
                                                   QStringLiteral("Ana Lima"), QStringLiteral("L1"), Phase::ringing},
                                                  {QStringLiteral("c2"), QStringLiteral("4805550999"), std::nullopt,
                                                   QStringLiteral("L1"), Phase::answeredElsewhere}};
    QQuickItem *overlay = shown(QStringLiteral("incomingOverlay"));
    QVERIFY(overlay);
    coordinator.offerPart().setOffers(offers);
    coordinator.offerPart().setDialed({{QStringLiteral("c1"), QStringLiteral("Sales")}});
    // The new cards fade in as they slide down into their places.
    QTRY_VERIFY(overlay->property("entering").toBool());
    QTRY_VERIFY(!overlay->property("entering").toBool());
    QCOMPARE(shown(QStringLiteral("incomingPanel"))->opacity(), 1.0);
    const QList<QQuickItem *> panels = everyShown(QStringLiteral("incomingPanel"), m_window->contentItem());
    QCOMPARE(panels.size(), 2);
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

    // Dragged by its caller over the main window, an offer moves nothing: only the floating
    // card's panel moves with its offers.
    const QPoint windowAt = m_window->position();
    const QPoint from = sceneBox(within(panels[0], QStringLiteral("incomingCaller"))).center().toPoint();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
    QTest::mouseMove(m_window.get(), from + QPoint(-120, 60));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, from + QPoint(-120, 60));
    QCOMPARE(m_window->position(), windowAt);

    // The ringing caller's avatar pulses: its halo swells and shrinks, and the animation runs
    // only while the halo shows in a shown window. The other offer's avatar has no halo.
    QQuickItem *hero = within(panels[0], QStringLiteral("heroAvatar"));
    QVERIFY(hero);
    QVERIFY(within(panels[0], QStringLiteral("heroHalo")));
    QVERIFY(hero->property("pulsing").toBool());
    QTRY_VERIFY(within(panels[0], QStringLiteral("heroHalo"))->scale() > 1.02);
    QCOMPARE(hero->implicitWidth(), 52 * 1.44);
    QVERIFY(!within(panels[1], QStringLiteral("heroHalo")));
    QVERIFY(!within(panels[1], QStringLiteral("heroAvatar"))->property("pulsing").toBool());
    // The halo swells in steps, ten a second, not at the display's frame rate: the window draws
    // about ten frames a second while the call rings, not sixty.
    QSignalSpy frames(m_window.get(), &QQuickWindow::frameSwapped);
    test::quietPeriod(1000);
    QVERIFY2(frames.size() >= 5 && frames.size() <= 15, qPrintable(QString::number(frames.size())));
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
    coordinator.setAnswering(QStringLiteral("c1"));
    QTRY_VERIFY(within(first(), QStringLiteral("answeringProgress")));
    QVERIFY(!within(first(), QStringLiteral("answer"))->isEnabled());
    QVERIFY(!within(first(), QStringLiteral("decline"))->isEnabled());

    // Picked up elsewhere: the halo goes at once and the animation stops; the size stays.
    auto moved = offers;
    moved[0].phase = Phase::connectingElsewhere;
    coordinator.offerPart().setOffers(moved);
    QTRY_VERIFY(!hero->property("pulsing").toBool());
    QVERIFY(!within(first(), QStringLiteral("heroHalo")));
    QCOMPARE(hero->implicitWidth(), 52 * 1.44);
    coordinator.offerPart().setOffers(offers);

    // Decline takes the offer off at once.
    coordinator.setAnswering(std::nullopt);
    QTRY_VERIFY(within(first(), QStringLiteral("decline"))->isEnabled());
    click(QStringLiteral("decline"));
    QTRY_VERIFY(std::none_of(coordinator.offers().cbegin(), coordinator.offers().cend(),
                             [](const auto &offer) { return offer.id == u"c1"; }));
}

void TestCallDockViews::offerStormShowsAFewCardsAndListsTheRest()
{
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.registration().setDevice(device(m_calls->fixture.serverText(), QStringLiteral("L1")));
    show(QStringLiteral("IncomingOverlay { anchors.fill: parent; coordinator: window.coordinator }"));
    // 200 calls ring at once; the first, in offer order, expires in five seconds.
    const QDateTime now = m_calls->fixture.clock.now();
    const auto idOf = [](int n) { return u"00000000-0000-4000-8000-%1"_qs.arg(n, 12, 10, QLatin1Char('0')); };
    QJsonArray storm;
    for (int n = 0; n < 200; ++n)
        storm.append(offered(idOf(n),
                             {{u"from_number"_qs, u"+1480555%1"_qs.arg(n, 4, 10, QLatin1Char('0'))},
                              {u"expires_at"_qs, now.addSecs(n == 0 ? 5 : 300).toString(Qt::ISODate)}}));
    coordinator.receiveCalls(calls(storm));
    QCOMPARE(coordinator.offers().size(), 200);

    const auto cards = [&] { return everyShown(QStringLiteral("incomingPanel"), m_window->contentItem()); };
    QTRY_COMPARE(cards().size(), 2);
    QCOMPARE(text(QStringLiteral("moreOffers")), QStringLiteral("+198 more"));
    QVERIFY(!shown(QStringLiteral("moreOffersList")));

    // "+198 more" opens the list of the others in the cards' place, which builds rows only for
    // what it shows; its last row declines the last offer, and the server hears of it.
    click(QStringLiteral("moreOffers"));
    QTRY_VERIFY(shown(QStringLiteral("moreOffersList")));
    QVERIFY(cards().isEmpty());
    auto *list = shown(QStringLiteral("moreOffersList"));
    QCOMPARE(list->property("count").toInt(), 198);
    QVERIFY(everyShown(QStringLiteral("moreOffer"), list).size() < 50);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    const QString last = idOf(199);
    const auto lastShown = [&]() -> QQuickItem * {
        for (QQuickItem *row : everyShown(QStringLiteral("moreOffer"), list))
            if (row->property("offerId").toString() == last)
                return row;
        return nullptr;
    };
    QTRY_VERIFY(lastShown());
    QQuickItem *lastRow = lastShown();
    QCOMPARE(everyShown(QStringLiteral("moreOfferCaller"), lastRow).value(0)->property("text").toString(),
             QStringLiteral("(480) 555-0199"));
    QQuickItem *decline = everyShown(QStringLiteral("decline"), lastRow).value(0);
    QVERIFY(decline && waitUntilSettled(decline));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, sceneBox(decline).center().toPoint());
    QTRY_COMPARE(text(QStringLiteral("moreOffers")), QStringLiteral("+197 more"));
    QCOMPARE(list->property("count").toInt(), 197);
    QVERIFY(std::none_of(coordinator.offers().cbegin(), coordinator.offers().cend(),
                         [&](const auto &offer) { return offer.id == last; }));
    QTRY_COMPARE(m_calls->server().requestsTo("POST", u"calls/"_qs + last + u"/reject"_qs).size(), 1);
    saveShots(QStringLiteral("offer-storm-list"));
    click(QStringLiteral("moreOffers"));
    QTRY_COMPARE(cards().size(), 2);
    QVERIFY(!shown(QStringLiteral("moreOffersList")));

    // Past its expiry the first offer leaves, with no word from the server: its card ends and
    // goes, and the next offer takes its place.
    const auto tick = [&](int seconds) {
        m_calls->fixture.clock.advance(seconds);
        m_calls->scheduler->advance(seconds);
        QCoreApplication::processEvents();
    };
    tick(6);
    for (int i = 0; i < 4; ++i)
        tick(1);
    QTRY_VERIFY(std::none_of(coordinator.offers().cbegin(), coordinator.offers().cend(),
                             [&](const auto &offer) { return offer.id == idOf(0); }));
    QTRY_COMPARE(cards().value(0)->property("offerId").toString(), idOf(1));
    QCOMPARE(cards().size(), 2);
    QCOMPARE(text(QStringLiteral("moreOffers")), QStringLiteral("+196 more"));
    QVERIFY(waitUntilSettled(shown(QStringLiteral("moreOffersCard"))));
    // "+N more" stands below the cards, over none of them.
    QVERIFY(sceneBox(shown(QStringLiteral("moreOffersCard"))).top() >= sceneBox(cards().constLast()).bottom());
    saveShots(QStringLiteral("offer-storm-cards"));
}

void TestCallDockViews::dockShowsTheCallAndHangsUp()
{
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    show(QStringLiteral(
        "CallDock { anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom;"
        " coordinator: window.coordinator }"));
    QVERIFY(!shown(QStringLiteral("callBar")));
    CallEntry held = activeCall(QStringLiteral("h1"), QStringLiteral("Bo Chen"), 100, true);
    held.heldAt = QDateTime::currentDateTimeUtc().addSecs(-5);
    coordinator.setCalls({held, activeCall(QStringLiteral("c1"), QStringLiteral("Ana Lima"), 65)});
    QTRY_VERIFY(shown(QStringLiteral("heldRow")));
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
    CallEntry gone = activeCall(QStringLiteral("c1"), QStringLiteral("Ana Lima"), 65);
    gone.state = ended;
    coordinator.setCalls({gone});
    QTRY_VERIFY(shown(QStringLiteral("closeCall")));
    QVERIFY(!shown(QStringLiteral("heldRow")));
    QVERIFY(!shown(QStringLiteral("hangUp")));
    click(QStringLiteral("closeCall"));
    QTRY_VERIFY(!shown(QStringLiteral("callBar")));
}

void TestCallDockViews::aReconnectingCallSaysHowLongItKeepsTrying()
{
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    show(QStringLiteral(
        "CallDock { anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom;"
        " coordinator: window.coordinator }"));
    CallEntry lost = activeCall(QStringLiteral("c1"), QStringLiteral("Ana Lima"), 65);
    CallState::Active reconnecting = *lost.state.as<CallState::Active>();
    reconnecting.reconnecting = true;
    lost.state = reconnecting;
    lost.reconnectingUntil = QDateTime::currentDateTimeUtc().addSecs(45);
    coordinator.setCalls({lost});
    QTRY_VERIFY(shown(QStringLiteral("callBar")));
    const QRegularExpression trying(QStringLiteral("^Reconnecting… · 0:4[0-5] left$"));
    QTRY_VERIFY2(trying.match(text(QStringLiteral("callStatus"))).hasMatch(),
                 qPrintable(text(QStringLiteral("callStatus"))));
    // The time left counts down in the same line.
    const QString first = text(QStringLiteral("callStatus"));
    QTRY_VERIFY(text(QStringLiteral("callStatus")) != first);
    QVERIFY(trying.match(text(QStringLiteral("callStatus"))).hasMatch());
    saveShots(QStringLiteral("reconnecting"));
}

void TestCallDockViews::callBarHandlesARealCall()
{
    CallFixture &call = answeredRealCall();
    QTRY_COMPARE(call.stateOf(), QStringLiteral("active"));
    call.api.route("POST", CallFixture::path(QStringLiteral("hold")),
                   StubResponse::data(call.call(QStringLiteral("active"))));
    call.api.route("POST", CallFixture::path(QStringLiteral("resume")),
                   StubResponse::data(call.call(QStringLiteral("active"))));
    show(QStringLiteral(
        "CallDock { anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom;"
        " coordinator: window.coordinator; shell: window.shell }"));
    QTRY_VERIFY(shown(QStringLiteral("callBar")));

    click(QStringLiteral("mute"));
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
    QTRY_COMPARE(call.api.requestsTo("POST", CallFixture::path(QStringLiteral("resume"))).size(), 1);

    click(QStringLiteral("hangUp"));
    QTRY_COMPARE(call.hangupBody().isEmpty(), false);
    QTRY_VERIFY(shown(QStringLiteral("closeCall")));
    QVERIFY(!shown(QStringLiteral("callAgain"))); // an incoming call
    QVERIFY(!shown(QStringLiteral("mute")));
    click(QStringLiteral("closeCall"));
    QTRY_VERIFY(!shown(QStringLiteral("callBar")));
}

void TestCallDockViews::conferenceHangUpAsksFirst()
{
    useRealCall();
    CallFixture &call = *m_call;
    call.answerAndJoin();
    const QString id = QString::fromLatin1(CallFixture::kCallId);
    ConferenceRoom room;
    room.id = QStringLiteral("r-1");
    room.name = QStringLiteral("Weekly sync");
    for (int i = 0; i < 2; ++i) {
        ConferenceMember member;
        member.id = i;
        member.you = i == 0;
        member.ends_conference = i == 0;
        room.members.append(member);
    }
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
    QVERIFY(call.coordinator->lives().contains(id));

    click(QStringLiteral("hangUp"));
    QTRY_VERIFY(shown(QStringLiteral("endForEveryoneButton")));
    click(QStringLiteral("endForEveryoneButton"));
    QTRY_VERIFY(!call.coordinator->lives().contains(id));
    QTRY_VERIFY(shown(QStringLiteral("closeCall")));
}

void TestCallDockViews::callBarSendsKeysAndOpensDevices()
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
    QTRY_COMPARE_WITH_TIMEOUT(call.media.dtmf().size(), 2, 5000);
    QCOMPARE(call.media.dtmf().at(0).digit, QStringLiteral("5"));
    QCOMPARE(text(QStringLiteral("keysSent")), QStringLiteral("5#"));
    saveShot(QStringLiteral("callbar-keypad"));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!shown(QStringLiteral("keypadView")));
    click(QStringLiteral("keypad"));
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

void TestCallDockViews::callWaitingHoldsThenAnswers()
{
    CallFixture &call = answeredRealCall();
    QTRY_COMPARE(call.stateOf(), QStringLiteral("active"));
    call.api.route("POST", CallFixture::path(QStringLiteral("hold")),
                   StubResponse::data(call.call(QStringLiteral("active"))));
    const QString second = QStringLiteral("0B8F6C4E-2D1A-4F3B-9E7C-5A6B7C8D9E0F");
    call.api.route("GET", CallFixture::path({}, second), StubResponse::json(404, QJsonObject{}));
    show(QStringLiteral("IncomingOverlay { anchors.fill: parent; coordinator: window.coordinator }"));
    call.coordinator->offerPart().setOffers({{second, QStringLiteral("4805550999"), QStringLiteral("Bo Chen"),
                                              QStringLiteral("L1"), CallBarWords::IncomingPhase::ringing}});
    call.coordinator->offerPart().setDialed({{second, QStringLiteral("Sales")}});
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

void TestCallDockViews::parkFromTheBar_data()
{
    QTest::addColumn<bool>("pad");
    QTest::addColumn<QJsonObject>("body");
    QTest::newRow("a free slot of the pad") << true << QJsonObject{{u"slot"_qs, 3}};
    QTest::newRow("the Park button, any slot") << false << QJsonObject{};
}

void TestCallDockViews::parkFromTheBar()
{
    QFETCH(bool, pad);
    QFETCH(QJsonObject, body);
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"));
    MobileCallingOptions withSlots = options(true, {line(QStringLiteral("L1"), QStringLiteral("204"))});
    withSlots.park_slots = 6;
    call.coordinator->registration().setOptions(withSlots);
    call.api.route("POST", CallFixture::path(u"park"_qs), StubResponse::data(call.call(u"ended"_qs)));
    ParkedStandIn parked;
    parked.parked = {parkedBo(2, 65)};
    showDock(&parked);

    if (pad) {
        click(QStringLiteral("parkInSlot"));
        QTRY_VERIFY(shown(QStringLiteral("parkPad")));
        QCOMPARE(parked.refreshes, 1);
        QCOMPARE(text(QStringLiteral("parkStatus-701")), QStringLiteral("Free"));
        // Parked 65 s before the stand-in was made, on the real clock: a loaded machine may take
        // some seconds to get here.
        QVERIFY(text(QStringLiteral("parkStatus-702")).contains(QRegularExpression(u"^Parked 1:[0-5]\\d"_qs)));
        QVERIFY(!shown(QStringLiteral("parkIn-702"))->isEnabled());
        QVERIFY(shown(QStringLiteral("parkIn-706")));
        QVERIFY(!shown(QStringLiteral("parkIn-707")));
        saveShots(QStringLiteral("parkpad"));
        // The slot taken, and a slot the account does not have, park nowhere: the pad stays,
        // and the one park request below is the only one the server gets.
        typeKeys(QStringLiteral("27"));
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

// The bar looks up the user's conference line once; its company rooms join the conference menu.
void TestCallDockViews::conferenceMenuStartsInACompanyRoom()
{
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"));
    StubApiServer &server = call.api;
    server.route("GET", u"me/conference"_qs,
                 StubResponse::data(QJsonObject{
                     {u"id"_qs, u"line-1"_qs},
                     {u"extension"_qs, u"800"_qs},
                     {u"participant_pin"_qs, u"4411"_qs},
                     {u"host_pin"_qs, u"9900"_qs},
                     {u"bridge_numbers"_qs, QJsonArray{}},
                     {u"menu_keys"_qs, QJsonArray{}},
                     {u"feature_code"_qs, u"*88"_qs},
                     {u"rooms"_qs,
                      QJsonArray{QJsonObject{
                          {u"id"_qs, u"room-7"_qs}, {u"name"_qs, u"Board room"_qs}, {u"number"_qs, u"8107"_qs}}}}}));
    server.route("POST", CallFixture::path(u"conference"_qs), StubResponse::data(call.call(u"active"_qs)));
    showDock();
    QTRY_COMPARE(server.requestsTo("GET", u"me/conference"_qs).size(), 1);
    // The menu: the user's own line, then the room.
    pickRow(QStringLiteral("startConference"), 1);
    QTRY_COMPARE(call.bodies("POST", call.path(u"conference"_qs)),
                 (QList<QJsonObject>{QJsonObject{{u"room_id"_qs, u"room-7"_qs}}}));
    QVERIFY(requestsSettled());
    QCOMPARE(server.requestsTo("GET", u"me/conference"_qs).size(), 1);
}

void TestCallDockViews::heldCallTransfersFromItsRow()
{
    ControlFixture &call = controlledCall();
    signIn(QStringLiteral("p1"));
    call.coordinator->registration().setDevice(call.device());
    routeTransferTargets(call.api);
    call.api.route("POST", CallFixture::path(u"hold"_qs), StubResponse::data(call.call(u"active"_qs)));
    showDock();

    // On hold, the row offers the transfer itself: no need to take the call back first.
    click(QStringLiteral("hold"));
    QTRY_VERIFY(call.entry()->isHeld());
    QTRY_VERIFY(shown(QStringLiteral("transferHeld")));
    QCOMPARE(shown(QStringLiteral("transferHeld"))->property("title").toString(), QStringLiteral("Transfer"));
    saveShots(QStringLiteral("dock-held"));
    click(QStringLiteral("transferHeld"));
    QTRY_VERIFY(shown(QStringLiteral("transferPicker")));
    QTRY_VERIFY(shown(QStringLiteral("transferTo-204")));
    call.api.route("POST", CallFixture::path(u"transfer"_qs), StubResponse::data(call.call(u"ended"_qs)));
    click(QStringLiteral("transferTo-204"));
    QTRY_VERIFY(!shown(QStringLiteral("transferPicker")));
    QTRY_COMPARE(call.bodies("POST", CallFixture::path(u"transfer"_qs)), (QList<QJsonObject>{{{u"to"_qs, u"204"_qs}}}));
    QVERIFY(call.api.requestsTo("POST", CallFixture::path(u"resume"_qs)).isEmpty());
}

void TestCallDockViews::returnHangsUpAndTheDialFieldTakesTheKeyboard_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("byReturn");
    QTest::newRow("Return on End call") << u"hangUp"_qs << true;
    // The menu's hang-up while the keyboard is on another control of the bar, which goes with
    // the call.
    QTest::newRow("menu hang-up from Mute") << u"mute"_qs << false;
}

void TestCallDockViews::returnHangsUpAndTheDialFieldTakesTheKeyboard()
{
    QFETCH(QString, control);
    QFETCH(bool, byReturn);
    CallFixture &call = answeredRealCall();
    QTRY_COMPARE(call.stateOf(), QStringLiteral("active"));
    show(QStringLiteral(
        "DialerField { anchors.fill: parent; anchors.bottomMargin: 90; coordinator: window.coordinator\n"
        " field: DialerFieldState { coordinator: window.coordinator; shell: window.shell } }\n"
        "CallDock { anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom;"
        " coordinator: window.coordinator; shell: window.shell }"));
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY(shown(QStringLiteral("callBar")));

    // The keyboard in the bar: the call ends, and the dial field takes the keyboard.
    QQuickItem *focused = shown(control);
    focused->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(focused->hasActiveFocus());
    if (byReturn)
        QTest::keyClick(m_window.get(), Qt::Key_Return);
    else
        QVERIFY(!call.coordinator->endCallOrAsk(callId));
    QTRY_COMPARE(call.hangupBody().isEmpty(), false);
    QTRY_VERIFY(shown(QStringLiteral("dialField"))->hasActiveFocus());
    QTRY_COMPARE(call.stateOf(), QStringLiteral("ended"));
}

OSTRANE_TEST_MAIN(TestCallDockViews)
#include "tst_CallDockViews.moc"
