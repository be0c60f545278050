#include "phone/PhoneViewsTest.h"
#include "support/platform/NotificationServer.h"

#include "support/TestRegistry.h"
#include "support/ui/SettledItem.h"

using namespace ostrane;
using namespace ostrane::test;
using namespace ostrane::test::phoneviews;

/// The phone pane over a real coordinator: its readiness, the setup sheet that turns calling on (and a
/// turn-on the server refuses), the devices popover and the audio sheet from the status line.
class TestPhonePaneViews : public PhoneViewsTest
{
    Q_OBJECT

private Q_SLOTS:
    void paneFollowsTheReadiness();
    void setupSheetTurnsCallingOn();
    void failedTurnOnStaysInTheSheet();
    void devicesPopoverFollowsTheDevices();
    void audioSheetFromTheStatusLine();
};

void TestPhonePaneViews::paneFollowsTheReadiness()
{
    signIn(std::nullopt);
    show(
        QStringLiteral("PhoneView { anchors.fill: parent; coordinator: window.coordinator; session: window.session }"));
    MacCallCoordinator &coordinator = *m_calls->coordinator;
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
    coordinator.registration().setDevice(device(m_calls->fixture.serverText(), QStringLiteral("L1")));
    QTRY_VERIFY(shown(QStringLiteral("phoneStatusLine")));
    QVERIFY(!shown(QStringLiteral("phoneOff")));
    QCOMPARE(text(QStringLiteral("callingAs")), QStringLiteral("Calling as Ext 204"));
    QCOMPARE(text(QStringLiteral("incomingLine")), QStringLiteral("Connecting for incoming calls…"));
    coordinator.registration().setMicrophone(MacCallCoordinator::Microphone::denied);
    QTRY_VERIFY(shown(QStringLiteral("microphoneWarning")));
}

void TestPhonePaneViews::setupSheetTurnsCallingOn()
{
    // A company with messaging: once calling is on, the desktop's notification service is asked
    // for.
    signIn(QStringLiteral("p1"), {u"hosted_pbx"_qs, u"messaging"_qs});
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    test::NotificationServer notifications;
    QVERIFY(notifications.registered());
    Notifier notifier(QDBusConnection::sessionBus(), notifications.service());
    coordinator.attachNotifier(&notifier);
    auto detach = qScopeGuard([&coordinator] { coordinator.attachNotifier(nullptr); });
    coordinator.registration().setOptions(
        options(true, {line(QStringLiteral("L1"), QStringLiteral("204"), QStringLiteral("4805550123"))}));
    show(
        QStringLiteral("PhoneView { anchors.fill: parent; coordinator: window.coordinator; session: window.session }"));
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
    QVERIFY(!shown(QStringLiteral("lineChoice")));
    QVERIFY(!shown(QStringLiteral("turnOnCalling"))->isEnabled());
    // At the window's smallest size the keyboard goes round the sheet's controls only, each
    // showing its ring.
    m_window->resize(820, 560);
    saveShot(QStringLiteral("setup-sheet-820"));
    walk = walkFocus(m_window.get(), 6);
    QCOMPARE(walk.order,
             (QStringList{u"closeModal"_qs, u"acknowledge911"_qs, u"openAtLogin"_qs, u"phoneLinks"_qs,
                          u"cancelSetup"_qs, u"closeModal"_qs}));
    QCOMPARE(walk.withoutRing, QStringList());

    m_calls->server().route("POST", QStringLiteral("calling/endpoints"),
                            StubResponse::data(QJsonObject{
                                {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                {QStringLiteral("credential"), QStringLiteral("device-secret")},
                                {QStringLiteral("expires_at"), QStringLiteral("2099-01-01T00:00:00Z")},
                                {QStringLiteral("quorvel_expires_at"), QString::fromLatin1(SessionFixture::kLater)},
                                {QStringLiteral("line_id"), QStringLiteral("L1")}}));
    QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    QTRY_VERIFY(shown(QStringLiteral("turnOnCalling"))->isEnabled());
    walk = walkFocus(m_window.get(), 4);
    QCOMPARE(walk.order.constLast(), u"turnOnCalling"_qs);
    QCOMPARE(walk.withoutRing, QStringList());
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    QTRY_VERIFY2(!shown(QStringLiteral("setupSheet")), qPrintable(text(QStringLiteral("setupError"))));
    const auto sent = m_calls->server().requestsTo("POST", QStringLiteral("calling/endpoints"));
    QCOMPARE(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent.constFirst().body).object();
    QCOMPARE(body.value(QStringLiteral("line_id")).toString(), QStringLiteral("L1"));
    QCOMPARE(body.value(QStringLiteral("kind")).toString(), QStringLiteral("mac"));
    QCOMPARE(body.value(QStringLiteral("acknowledge_e911")).toBool(), true);
    QTRY_COMPARE(text(QStringLiteral("callingAs")), QStringLiteral("Calling as Ext 204 · caller ID (480) 555-0123"));
    // At the smallest size the status keeps its words whole and on their lines: its buttons go
    // under it, and nothing overlaps.
    QQuickItem *callingAs = shown(QStringLiteral("callingAs"));
    QQuickItem *incoming = shown(QStringLiteral("incomingLine"));
    QQuickItem *audio = shown(QStringLiteral("audioAndAlerts"));
    QVERIFY(callingAs && incoming && audio);
    // This stand-in has no incoming channel: the refusal's words are the line's last, and they
    // wrap rather than run under the buttons.
    QTRY_COMPARE(text(QStringLiteral("incomingLine")),
                 QStringLiteral("Incoming calls can't ring this computer right now. Calls you make still work."));
    QVERIFY(waitUntilSettled(audio));
    QTRY_VERIFY(!callingAs->property("truncated").toBool());
    QVERIFY(!incoming->property("truncated").toBool());
    QVERIFY(incoming->height() >= incoming->property("contentHeight").toReal());
    const QRectF words = callingAs->mapRectToScene(QRectF(0, 0, callingAs->width(), callingAs->height()))
                             .united(incoming->mapRectToScene(QRectF(0, 0, incoming->width(), incoming->height())));
    const QRectF button = audio->mapRectToScene(QRectF(0, 0, audio->width(), audio->height()));
    QVERIFY2(!words.intersects(button), "the status runs into its buttons");
    saveShot(QStringLiteral("status-line-820"));
    // After the turn-on the sheet's defaults start the app at login and make it the phone-link
    // handler, in the test's own configuration folder.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QTRY_VERIFY(QFile::exists(config + QStringLiteral("/autostart/ostrane.desktop")));
    const auto defaults = [&config] {
        QFile list(config + QStringLiteral("/mimeapps.list"));
        return list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray();
    };
    QTRY_VERIFY(defaults().contains("x-scheme-handler/callto=ostrane-links.desktop;"));
    QTRY_COMPARE(notifications.capabilityAsks(), 1);
}

void TestPhonePaneViews::failedTurnOnStaysInTheSheet()
{
    signIn(QStringLiteral("p1"));
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    MobileCallingOptions offered = options(
        true, {line(QStringLiteral("L1"), QStringLiteral("201")), line(QStringLiteral("L2"), QStringLiteral("202"))});
    offered.e911_acknowledged = true;
    coordinator.registration().setOptions(offered);
    show(
        QStringLiteral("PhoneView { anchors.fill: parent; coordinator: window.coordinator; session: window.session }"));
    QTRY_VERIFY(shown(QStringLiteral("setUpCalling")));
    click(QStringLiteral("setUpCalling"));
    QTRY_VERIFY(shown(QStringLiteral("lineChoice")));
    QVERIFY(!shown(QStringLiteral("acknowledge911")));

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
    QCOMPARE(
        QJsonDocument::fromJson(sent.constFirst().body).object().value(QStringLiteral("acknowledge_e911")).toBool(true),
        false);

    click(QStringLiteral("cancelSetup"));
    QTRY_VERIFY(!shown(QStringLiteral("setupSheet")));
}

void TestPhonePaneViews::devicesPopoverFollowsTheDevices()
{
    if (!m_daemon->isRunning())
        QSKIP(qPrintable(m_daemon->problem()));
    show(QStringLiteral("AudioDevicesPopover { coordinator: window.coordinator }"));
    QCOMPARE(shown(QStringLiteral("audioDevicesPopover"))->width(), 340.0);
    QTRY_VERIFY(shown(QStringLiteral("pickSpeaker")));
    QCOMPARE(shown(QStringLiteral("pickMicrophone"))->property("selectedTitle").toString(), u"System default"_qs);
    QCOMPARE(shown(QStringLiteral("pickSpeaker"))->property("choices").toList().size(), 3);

    // A choice is stored for the calls; with no call the engine keeps the default, which the
    // picker goes on showing.
    pick(QStringLiteral("pickSpeaker"), QStringLiteral("USB"));
    QCOMPARE(savedChoice().output, std::optional(u"usb_headset"_qs));
    QCOMPARE(shown(QStringLiteral("pickSpeaker"))->property("selectedTitle").toString(), u"System default"_qs);
    pick(QStringLiteral("pickSpeaker"), QStringLiteral("System"));
    QCOMPARE(savedChoice().output, std::nullopt);

    // A device plugged in while it is open shows once the coordinator hears of it.
    const int module = m_daemon->addMicrophone(u"usb_mic"_qs, u"USB Microphone"_qs);
    QVERIFY(module >= 0);
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.setAudioDeviceChanges(coordinator.audioDeviceChanges() + 1);
    QTRY_COMPARE(shown(QStringLiteral("pickMicrophone"))->property("choices").toList().size(), 3);
    QVERIFY(m_daemon->remove(module));
}

void TestPhonePaneViews::audioSheetFromTheStatusLine()
{
    if (!m_daemon->isRunning())
        QSKIP(qPrintable(m_daemon->problem()));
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
    QTRY_VERIFY(shown(QStringLiteral("microphoneLevel"))->property("value").toDouble() > 0.3);
    QCOMPARE(shown(QStringLiteral("microphoneRow"))->property("line").toString(), QString());

    // Ring output and ringtone: each saved, the ringtone heard at once and stopped by its button.
    pick(QStringLiteral("pickRing"), QStringLiteral("USB"));
    QCOMPARE(savedChoice().ring, std::optional(u"usb_headset"_qs));
    QCOMPARE(text(QStringLiteral("playRingtone")), u"Play ringtone"_qs);
    pick(QStringLiteral("pickRingtone"), QStringLiteral("Neon"));
    QCOMPARE(savedChoice().ringtone, std::optional(u"neon"_qs));
    QCOMPARE(savedChoice().input, std::optional(u"desk_mic"_qs));
    QTRY_COMPARE(text(QStringLiteral("playRingtone")), u"Stop"_qs);
    click(QStringLiteral("playRingtone"));
    QTRY_COMPARE(text(QStringLiteral("playRingtone")), u"Play ringtone"_qs);

    // Leaving with a preview playing silences it, and the meter lets the microphone go.
    click(QStringLiteral("playRingtone"));
    QVERIFY(coordinator.ringer().player());
    // At the window's smallest size the sheet fits inside it, its content scrolling, so "Done"
    // stays within reach.
    m_window->resize(820, 560);
    QTRY_VERIFY(shown(QStringLiteral("audioSheet"))->height() <= 560);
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
    QTRY_VERIFY(m_daemon->captureDevices().isEmpty());
    coordinator.attachNotifier(nullptr);
}

OSTRANE_TEST_MAIN(TestPhonePaneViews)
#include "tst_PhonePaneViews.moc"
