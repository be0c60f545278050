/*
 * Drives the audio sheet's state object against a coordinator fixture and the real settings store,
 * comparing what the sheet shows with what is stored. Each test starts with the saved choice
 * removed and a new fixture, while one private sound server serves the whole class. The settings
 * tests write and read the stored choice directly, next to the sheet, so a stale copy held by the
 * sheet would show. The notification and meter tests attach a session, a bus service or a
 * microphone step by step and check the sheet after each step.
 */
#include "calling/audio/DeviceIDForUID.h"
#include "phone/audio/AudioSettingsState.h"
#include "phone/audio/NotificationCard.h"
#include "platform/notifications/Notifier.h"
#include "support/Await.h"
#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"
#include "support/coordinator/CoordinatorFixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

using Authorization = Notifier::Authorization;
using Button = NotificationCard::Button;

// The same namespace as the fixture's coordinator, so the helpers below and the coordinator work
// on the same stored choice.
const QString ns = QString::fromLatin1(CoordinatorFixture::kNamespace);

// Loads through a new QSettings on each call, so a comparison sees what is stored and not the copy
// the sheet holds.
AudioChoice saved()
{
    return AudioChoice::load(QSettings(), ns);
}

// Writes all four fields without the sheet knowing, which is how a test plays another writer of
// the same settings.
void save(const AudioChoice &choice)
{
    QSettings settings;
    choice.save(settings, ns);
}

} // namespace

/// The audio sheet's decisions over a real coordinator: which field of the saved choice each
/// picker writes, the notifications card, what showing starts, and the level meter on a sound
/// server of the test's own that starts without a microphone.
class TestAudioSettingsState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first init(), so the server is already there when any fixture or sheet
    // is made.
    void initTestCase() { m_daemon = std::make_unique<PrivateSoundServer>(PrivateSoundServer::Scope::processDefault); }

    // The stored choice is removed before the fixture is built, so a new coordinator cannot pick
    // up devices that the previous test saved.
    void init()
    {
        QSettings().remove(AudioChoice::settingsKey(ns));
        m_calls = std::make_unique<CoordinatorFixture>(true);
    }

    // Sheets are locals of the test functions, so they are gone before the coordinator they point
    // to is destroyed here.
    void cleanup() { m_calls.reset(); }

    void ringPickersWriteTheirFieldOnly()
    {
        // With no ringtone saved, the sheet falls back to "front-desk"; the absent value itself
        // stays absent in the store until a ringtone is picked.
        save({.input = u"desk_mic"_qs, .output = u"desk_speaker"_qs, .ring = u"old_dock"_qs, .ringtone = std::nullopt});
        AudioSettingsState sheet;
        sheet.setCoordinator(m_calls->coordinator.get());
        QCOMPARE(sheet.ringtone(), u"front-desk"_qs);
        // A disconnected ring device shows as the system default; the saved one stays.
        QCOMPARE(sheet.ring(), QString());

        // Saved elsewhere after the sheet read its copy: kept by every later save of the sheet.
        save({.input = u"usb_mic"_qs, .output = u"desk_speaker"_qs, .ring = u"old_dock"_qs, .ringtone = std::nullopt});
        // The picker's "same" is stored as no ring device at all. The microphone must come out as
        // usb_mic, not the desk_mic the sheet read first, which shows that a save rewrites just
        // its own field.
        sheet.chooseRing(u"same"_qs);
        QCOMPARE(saved(), (AudioChoice{u"usb_mic"_qs, u"desk_speaker"_qs, std::nullopt, std::nullopt}));
        QCOMPARE(sheet.ring(), u"same"_qs);
        sheet.chooseRing(QString());
        // An empty ring pick is a real value, the system default, and must stay distinct from the
        // absent value that "same" leaves behind.
        QCOMPARE(saved().ring, std::optional(QString()));
        sheet.chooseRingtone(u"neon"_qs);
        QCOMPARE(saved(), (AudioChoice{u"usb_mic"_qs, u"desk_speaker"_qs, QString(), u"neon"_qs}));
        QCOMPARE(sheet.ringtone(), u"neon"_qs);

        // Microphone and speaker are the coordinator's to save; the pickers move at once.
        sheet.chooseSpeaker(QString());
        // Unlike the ring device, an empty speaker pick is stored as absent. The ringtone check
        // that follows shows that the coordinator's save keeps the ring fields.
        QCOMPARE(saved().output, std::nullopt);
        QCOMPARE(saved().ringtone, std::optional(u"neon"_qs));
        sheet.chooseMicrophone(u"desk_mic"_qs);
        QCOMPARE(saved().input, std::optional(u"desk_mic"_qs));
        QCOMPARE(sheet.choice().input, std::optional(u"desk_mic"_qs));
    }

    // Each row pairs a status with the whole card: text, a flag that is set just for denied, the
    // line's name and the button.
    void notificationCard_data()
    {
        QTest::addColumn<std::optional<Authorization>>("status");
        QTest::addColumn<NotificationCard>("card");
        // Shared by two rows: a status that was never read and one without a card of its own give
        // the same neutral card, with no button to press.
        const NotificationCard checking{u"Checking…"_qs, false, QString(), Button::none};
        QTest::newRow("not read yet") << std::optional<Authorization>() << checking;
        QTest::newRow("not asked") << std::optional(Authorization::notDetermined)
                                   << NotificationCard{u"Not asked yet."_qs, false, u"notificationsLine"_qs,
                                                       Button::allow};
        QTest::newRow("denied") << std::optional(Authorization::denied)
                                << NotificationCard{u"Off. Allow them to see new texts while you're in another app."_qs,
                                                    true, u"notificationsLine"_qs, Button::openSettings};
        const NotificationCard on{u"On: a new text shows one while you're in another app."_qs, false,
                                  u"notificationsLine"_qs, Button::none};
        QTest::newRow("authorized") << std::optional(Authorization::authorized) << on;
        QTest::newRow("provisional") << std::optional(Authorization::provisional) << on;
        // Guards the fallback: a status outside the four handled above must not be shown as on or
        // off.
        QTest::newRow("another status") << std::optional(Authorization::ephemeral) << checking;
    }

    void notificationCard()
    {
        QFETCH(std::optional<Authorization>, status);
        QFETCH(NotificationCard, card);
        QCOMPARE(NotificationCard::forStatus(status), card);
    }

    // The card depends on "messaging" being among the tenant's active services: hidden with no
    // user, hidden with hosted_pbx alone, shown once both are listed.
    void notificationsCardFollowsTheAccount()
    {
        AudioSettingsState sheet;
        sheet.setSession(&m_calls->session());
        QVERIFY(!sheet.showsNotifications());
        QJsonObject who = SessionFixture::user();
        QJsonObject tenant = who.value(u"tenant"_qs).toObject();
        tenant.insert(u"active_services"_qs, QJsonArray{u"hosted_pbx"_qs});
        // QJsonObject hands out values by copy, so the edited tenant has to be put back into the
        // user before signing in.
        who.insert(u"tenant"_qs, tenant);
        signIn(who);
        QVERIFY(!sheet.showsNotifications());
        // The first session is ended so that the second sign-in starts from no user and brings the
        // new service list with it.
        m_calls->session().end();
        tenant.insert(u"active_services"_qs, QJsonArray{u"hosted_pbx"_qs, u"messaging"_qs});
        who.insert(u"tenant"_qs, tenant);
        // Created after the session has ended, so the signals it counts come from the second
        // sign-in alone.
        QSignalSpy changed(&sheet, &AudioSettingsState::changed);
        signIn(who);
        QVERIFY(sheet.showsNotifications());
        QVERIFY(!changed.isEmpty());
    }

    void showingReadsTheNotifier()
    {
        AudioSettingsState sheet;
        sheet.setCoordinator(m_calls->coordinator.get());
        // runShow() is awaited because the readiness and status checked next are its results.
        await(sheet.runShow());
        QVERIFY(sheet.ready());
        QCOMPARE(sheet.notifications(), std::nullopt); // no notifier
        // Without real audio the meter stays off and says nothing.
        QVERIFY(!sheet.metering());
        QCOMPARE(sheet.level(), 0.0);
        QCOMPARE(sheet.microphoneNote(), QString());

        Notifier notifier(QDBusConnection::sessionBus());
        m_calls->coordinator->attachNotifier(&notifier);
        QDBusConnection bus = QDBusConnection::sessionBus();
        // When the bus can start the notification service on demand, a missing owner does not mean
        // notifications are denied, so the denied half runs only where the service is not
        // activatable.
        if (!bus.interface()->activatableServiceNames().value().contains(Notifier::serviceName())) {
            await(sheet.runShow());
            QCOMPARE(sheet.notifications(), std::optional(Authorization::denied));
            QCOMPARE(sheet.notificationsButton(), AudioSettingsState::SettingsButton);
            int opened = 0;
            sheet.setOpenSettings([&opened] { ++opened; });
            sheet.openNotificationSettings();
            // The sheet opens nothing itself; it calls the function it was given, once per
            // request.
            QCOMPARE(opened, 1);
            // The status is read again only when the sheet is shown again.
            QVERIFY(bus.registerService(Notifier::serviceName()));
            QCOMPARE(sheet.notifications(), std::optional(Authorization::denied));
        } else {
            QVERIFY(bus.registerService(Notifier::serviceName()));
        }
        // Allowing reads the status anew. The test now owns the service name, so the answer turns
        // from denied, or not yet read, to authorized and the button goes.
        await(sheet.runAllowNotifications());
        QCOMPARE(sheet.notifications(), std::optional(Authorization::authorized));
        QCOMPARE(sheet.notificationsButton(), AudioSettingsState::NoButton);
        QVERIFY(bus.unregisterService(Notifier::serviceName()));
        // The notifier is a local of this test, so the coordinator has to let go of it before it
        // is destroyed.
        m_calls->coordinator->attachNotifier(nullptr);
    }

    void meterSaysWhyItIsStill()
    {
        if (!m_daemon->isRunning())
            QSKIP(qPrintable(m_daemon->problem()));
        // Built with false, unlike the shared fixture, because this test needs the metering that
        // the other one leaves off.
        CoordinatorFixture calls(false);
        AudioSettingsState sheet;
        sheet.setCoordinator(calls.coordinator.get());
        await(sheet.runShow());
        QVERIFY(!sheet.metering());
        QCOMPARE(sheet.microphoneNote(), u"No microphone was found. Connect one and it appears here."_qs);

        // A microphone that works, once chosen, is metered and the note goes.
        QVERIFY(m_daemon->addMicrophone(u"desk_mic"_qs, u"Desk Microphone"_qs) >= 0);
        // A new microphone takes a while to reach the device list, and choosing it by name needs
        // it there first.
        QTRY_VERIFY(deviceIDForUID(u"desk_mic"_qs, AudioDeviceKind::input));
        sheet.chooseMicrophone(u"desk_mic"_qs);
        QVERIFY(sheet.metering());
        QCOMPARE(sheet.microphoneNote(), QString());
        // Metering is on as soon as the choice is made, but the level comes from captured sound,
        // so it is polled.
        QTRY_VERIFY(sheet.level() > 0.3);
        sheet.close();
        QVERIFY(!sheet.metering());
        // The sheet stops metering at once; the server drops the capture stream a little later,
        // hence the wait.
        QTRY_VERIFY(m_daemon->captureDevices().isEmpty());
    }

private:
    // Signs in with the given user object, so each caller decides the tenant and its services, and
    // checks that the session took the user.
    void signIn(const QJsonObject &who)
    {
        m_calls->fixture.signIn(u"tok"_qs, who);
        QVERIFY(m_calls->session().user());
    }

    std::unique_ptr<PrivateSoundServer> m_daemon;
    std::unique_ptr<CoordinatorFixture> m_calls;
};

OSTRANE_TEST_MAIN(TestAudioSettingsState)
#include "tst_AudioSettingsState.moc"
