// A call's devices on a real sound server of the test's own: the chosen microphone and
// speaker are the ones the call opens, a missing one falls back to the default, and device
// changes reach every open call.

#include "calling/audio/AudioDeviceManager.h"
#include "calling/media/LiveKitMedia.h"
#include "calling/mediaroom/room/GstRoomEngine.h"
#include "platform/audio/SoundServer.h"
#include "support/Await.h"
#include "support/QuietPeriod.h"
#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"
#include "support/media/SoundServerRoute.h"
#include "support/media/StubMediaServer.h"

#include <QTest>

using namespace ostrane;

namespace {

/// The callbacks of one call that concern devices, as text.
struct DeviceLog {
    QStringList entries;
    MediaEvents events()
    {
        MediaEvents e;
        e.devicesChanged = [this] { entries.append(u"devices"_qs); };
        e.deviceMissing = [this](AudioDeviceKind kind) {
            entries.append(kind == AudioDeviceKind::input ? u"missing input"_qs : u"missing output"_qs);
        };
        return e;
    }
};

/// A call's media on a sound server of the test's own: its devices as the app follows them, and
/// a room of the stand-in media server with the phone system's side in it.
struct SoundServerStand {
    explicit SoundServerStand(const test::PrivateSoundServer &sound)
        : server(sound.address())
        , devices(server)
        , media(GstRoomEngine::shared, test::appRouteOn(sound.address()), &devices)
    {
        room.addSipParticipant(u"sip-call-1"_qs, {{u"sip.callStatus"_qs, u"active"_qs}});
    }

    SoundServer server;
    AudioDeviceManager devices;
    LiveKitMedia media;
    test::StubMediaServer room;
};

} // namespace

class TestMediaDevices : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::PrivateSoundServer> m_daemon;

private Q_SLOTS:
    void initTestCase()
    {
        m_daemon = std::make_unique<test::PrivateSoundServer>(test::PrivateSoundServer::Scope::processDefault);
        if (!m_daemon->isRunning())
            QSKIP(qPrintable(m_daemon->problem()));
        QVERIFY(m_daemon->addSpeaker(u"desk_speaker"_qs, u"Desk Speaker"_qs) >= 0);
        QVERIFY(m_daemon->addMicrophone(u"desk_mic"_qs, u"Desk Microphone"_qs) >= 0);
        QVERIFY(m_daemon->addMicrophone(u"usb_headset_mic"_qs, u"USB Headset"_qs) >= 0);
        QVERIFY(m_daemon->setDefaultMicrophone(u"desk_mic"_qs));
    }

    void selectsADeviceByItsId()
    {
        SoundServer server(m_daemon->address());
        AudioDeviceManager devices(server);
        LiveKitMedia media(GstRoomEngine::shared, {}, &devices);
        QVERIFY(media.selectDevice(AudioDeviceKind::input, u"usb_headset_mic"_qs));
        QCOMPARE(devices.currentDeviceName(AudioDeviceKind::input), u"usb_headset_mic"_qs);
        // A device that is not there changes nothing; none selects the default again.
        QVERIFY(!media.selectDevice(AudioDeviceKind::input, u"unplugged_mic"_qs));
        QCOMPARE(devices.currentDeviceName(AudioDeviceKind::input), u"usb_headset_mic"_qs);
        QVERIFY(media.selectDevice(AudioDeviceKind::input, std::nullopt));
        QCOMPARE(devices.currentDeviceName(AudioDeviceKind::input), std::nullopt);
        QVERIFY(!LiveKitMedia(GstRoomEngine::shared).selectDevice(AudioDeviceKind::output, u"desk_speaker"_qs));
    }

    void callsUseTheChosenDevices()
    {
        SoundServer server(m_daemon->address());
        AudioDeviceManager devices(server);
        LiveKitMedia media(GstRoomEngine::shared, {}, &devices);
        test::StubMediaServer room;
        QVERIFY(room.listen());
        room.addSipParticipant(u"sip-call-1"_qs, {{u"sip.callStatus"_qs, u"active"_qs}});

        DeviceLog first;
        auto call = test::await(media.join(room.url().toString(), room.token(u"mac"_qs), std::nullopt, first.events(),
                                           u"usb_headset_mic"_qs, u"unplugged_speaker"_qs));
        // The chosen microphone captures; the missing speaker leaves the call on the default.
        QCOMPARE(first.entries, QStringList{u"missing output"_qs});
        QTRY_COMPARE(m_daemon->captureDevices(), QStringList{u"usb_headset_mic"_qs});
        QCOMPARE(devices.currentDeviceName(AudioDeviceKind::output), std::nullopt);

        // Every open call hears of a device that comes.
        const int dock = m_daemon->addSpeaker(u"dock_speaker"_qs, u"Dock Speaker"_qs);
        QVERIFY(dock >= 0);
        QTRY_COMPARE(first.entries, (QStringList{u"missing output"_qs, u"devices"_qs}));

        if (call->close())
            call->disconnect();
        QTRY_VERIFY(m_daemon->captureDevices().isEmpty());
        QVERIFY(m_daemon->remove(dock));
    }

    void aRejoinOpensTheDevicesAsTheyAreThen()
    {
        // A server of the test's own, which crashes and comes back at the same address.
        test::PrivateSoundServer sound;
        if (!sound.isRunning())
            QSKIP(qPrintable(sound.problem()));
        QVERIFY(sound.addSpeaker(u"desk_speaker"_qs, u"Desk Speaker"_qs) >= 0);
        QVERIFY(sound.addMicrophone(u"travel_mic"_qs, u"Travel Microphone"_qs) >= 0);
        SoundServerStand stand(sound);
        QVERIFY(stand.room.listen());
        auto &[server, devices, media, room] = stand;

        DeviceLog log;
        MediaEvents events = log.events();
        events.devicesChanged = nullptr; // the lists change as the server goes and comes
        events.reconnecting = [&log](double) { log.entries.append(u"reconnecting"_qs); };
        events.reconnected = [&log](bool) { log.entries.append(u"reconnected"_qs); };
        auto call = test::await(media.join(room.url().toString(), room.token(u"mac"_qs), std::nullopt, events,
                                           u"travel_mic"_qs, std::nullopt));
        QTRY_COMPARE(sound.captureDevices(), QStringList{u"travel_mic"_qs});
        QCOMPARE(log.entries, QStringList());

        // The server comes back without the chosen microphone: the rejoin opens the default and
        // says so as a join would.
        QVERIFY(sound.restart());
        QVERIFY(sound.addSpeaker(u"desk_speaker"_qs, u"Desk Speaker"_qs) >= 0);
        QVERIFY(sound.addMicrophone(u"desk_mic"_qs, u"Desk Microphone"_qs) >= 0);
        QVERIFY(sound.setDefaultMicrophone(u"desk_mic"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(log.entries,
                                  (QStringList{u"missing input"_qs, u"reconnecting"_qs, u"reconnected"_qs}), 10000);
        QTRY_COMPARE(sound.captureDevices(), QStringList{u"desk_mic"_qs});
        QCOMPARE(room.joins(), 2);

        if (call->close())
            call->disconnect();
        QTRY_VERIFY(sound.captureDevices().isEmpty());
    }

    // The sound server goes away mid-call and stays away: the call hears so once, and the room
    // stays in the call instead of rejoining again and again; when a server starts again at
    // the same address, the room joins once more and the far side hears the microphone again.
    void aCallWaitsOutAMissingSoundServer()
    {
        test::PrivateSoundServer sound;
        if (!sound.isRunning())
            QSKIP(qPrintable(sound.problem()));
        const auto addDevices = [&sound] {
            return sound.addSpeaker(u"desk_speaker"_qs, u"Desk Speaker"_qs) >= 0
                && sound.addSteadyMicrophone(u"desk_mic"_qs, u"Desk Microphone"_qs, 300) >= 0
                && sound.setDefaultMicrophone(u"desk_mic"_qs) && sound.setDefaultSpeaker(u"desk_speaker"_qs);
        };
        QVERIFY(addDevices());
        SoundServerStand stand(sound);
        QVERIFY(stand.room.listen());
        auto &[server, devices, media, room] = stand;
        double heard = -200;
        connect(&room, &test::StubMediaServer::heard, this, [&heard](double db) { heard = db; });

        DeviceLog log;
        MediaEvents events = log.events();
        events.devicesChanged = nullptr; // the lists change as the server goes and comes
        events.reconnecting = [&log](double) { log.entries.append(u"reconnecting"_qs); };
        events.reconnected = [&log](bool) { log.entries.append(u"reconnected"_qs); };
        events.soundSystemLost = [&log] { log.entries.append(u"no sound system"_qs); };
        events.disconnected = [&log](const QString &) { log.entries.append(u"disconnected"_qs); };
        auto call = test::await(
            media.join(room.url().toString(), room.token(u"mac"_qs), std::nullopt, events, std::nullopt, std::nullopt));
        constexpr double audible = -40;
        QTRY_VERIFY_WITH_TIMEOUT(heard > audible, 10000);

        sound.kill();
        QTRY_COMPARE_WITH_TIMEOUT(log.entries, QStringList{u"no sound system"_qs}, 10000);
        // Long enough for a few rejoins of the room's first delays (0, 0.3, 1.2 s).
        test::quietPeriod(3000);
        QCOMPARE(log.entries, QStringList{u"no sound system"_qs});
        QCOMPARE(room.joins(), 1);
        QVERIFY(!call->closed());

        QVERIFY(sound.restart());
        QVERIFY(addDevices());
        QTRY_COMPARE_WITH_TIMEOUT(log.entries,
                                  (QStringList{u"no sound system"_qs, u"reconnecting"_qs, u"reconnected"_qs}), 15000);
        QCOMPARE(room.joins(), 2);
        heard = -200;
        QTRY_VERIFY_WITH_TIMEOUT(heard > audible, 10000);

        if (call->close())
            call->disconnect();
    }
};

OSTRANE_TEST_MAIN(TestMediaDevices)
#include "tst_MediaDevices.moc"
