/*
 * Tests AudioDeviceManager and SoundServer against a private sound server process with known
 * devices. initTestCase() starts that daemon once and loads two speakers and two microphones,
 * while init() gives each test a new connection and a new manager on top of it. Defaults and added
 * devices therefore carry over from test to test inside the daemon, but the manager's selection
 * does not. Tests that add a device remove it again, because others compare the full lists.
 */
#include "calling/audio/AudioDeviceManager.h"
#include "platform/audio/SoundServer.h"
#include "support/EventsSettled.h"
#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace ostrane;

namespace {

using Kinds = QList<AudioDeviceKind>;

} // namespace

/// The device lists, defaults, selection and change watch against a real sound server of the
/// test's own with two speakers and two microphones.
class TestAudioDevices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void listsTheServersDevices();
    void defaultsFollowTheServer();
    void applyDevices_data();
    void applyDevices();
    void snapshotOfTheDefaultEntry();
    void announcesListChanges();
    void unreachableServer();

private:
    std::unique_ptr<test::PrivateSoundServer> m_daemon;
    // The manager is built on a reference to this object, so this one must outlive it. cleanup()
    // resets the manager first for that reason.
    std::unique_ptr<SoundServer> m_server;
    std::unique_ptr<AudioDeviceManager> m_manager;
};

void TestAudioDevices::initTestCase()
{
    m_daemon = std::make_unique<test::PrivateSoundServer>();
    // A skip in initTestCase() skips all tests of the class, so a machine that cannot run the
    // daemon reports a skip with the reason and no failures.
    if (!m_daemon->isRunning())
        QSKIP(qPrintable(m_daemon->problem()));
    // The order of these four calls is the order listsTheServersDevices() expects, and a negative
    // result means the device was not loaded.
    QVERIFY(m_daemon->addSpeaker(u"desk_speaker"_qs, u"Desk Speaker"_qs) >= 0);
    QVERIFY(m_daemon->addSpeaker(u"usb_headset"_qs, u"USB Headset"_qs) >= 0);
    QVERIFY(m_daemon->addMicrophone(u"desk_mic"_qs, u"Desk Microphone"_qs) >= 0);
    // Shares its display name with the speaker above. The two can be told apart by id and kind,
    // which is why selection goes by id.
    QVERIFY(m_daemon->addMicrophone(u"usb_headset_mic"_qs, u"USB Headset"_qs) >= 0);
}

void TestAudioDevices::init()
{
    m_server = std::make_unique<SoundServer>(m_daemon->address());
    m_manager = std::make_unique<AudioDeviceManager>(*m_server);
}

void TestAudioDevices::cleanup()
{
    m_manager.reset();
    m_server.reset();
}

void TestAudioDevices::listsTheServersDevices()
{
    // In the server's order; the speakers' monitors are no microphones.
    const QList<AudioDevice> outputs{{u"desk_speaker"_qs, u"Desk Speaker"_qs}, {u"usb_headset"_qs, u"USB Headset"_qs}};
    const QList<AudioDevice> inputs{{u"desk_mic"_qs, u"Desk Microphone"_qs},
                                    {u"usb_headset_mic"_qs, u"USB Headset"_qs}};
    QCOMPARE(m_manager->audioDeviceList(AudioDeviceKind::output), outputs);
    QCOMPARE(m_manager->audioDeviceList(AudioDeviceKind::input), inputs);
    // The engine's lists lead with the entry that follows the default.
    const QList<AudioDeviceManager::Entry> entries{
        AudioDeviceManager::defaultDevice(), {u"desk_mic"_qs, false}, {u"usb_headset_mic"_qs, false}};
    // The engine's list has one entry more than the plain list: two microphones give three
    // entries. The two named ones are marked false, as they do not follow the default.
    QCOMPARE(m_manager->devices(AudioDeviceKind::input), entries);
}

void TestAudioDevices::defaultsFollowTheServer()
{
    QVERIFY(m_daemon->setDefaultSpeaker(u"usb_headset"_qs));
    QVERIFY(m_daemon->setDefaultMicrophone(u"desk_mic"_qs));
    QCOMPARE(m_server->defaultDevice(SoundServer::Direction::playback), u"usb_headset"_qs);
    QCOMPARE(m_server->defaultDevice(SoundServer::Direction::capture), u"desk_mic"_qs);
    // A second change shows that the default is asked for again. An answer kept from the first
    // call would still say usb_headset.
    QVERIFY(m_daemon->setDefaultSpeaker(u"desk_speaker"_qs));
    QCOMPARE(m_server->defaultDevice(SoundServer::Direction::playback), u"desk_speaker"_qs);
}

// An absent choice leaves the current device alone, while a name that is not found clears it and
// is reported as missing. The two must not be mixed up, as both are about having no device to set.
void TestAudioDevices::applyDevices_data()
{
    QTest::addColumn<std::optional<QString>>("input");
    QTest::addColumn<std::optional<QString>>("output");
    QTest::addColumn<std::optional<QString>>("currentInput");
    QTest::addColumn<std::optional<QString>>("currentOutput");
    QTest::addColumn<Kinds>("missing");

    const std::optional<QString> none;
    const std::optional<QString> mic = u"usb_headset_mic"_qs;
    const std::optional<QString> speaker = u"usb_headset"_qs;
    // The manager starts with the desk devices current.
    const std::optional<QString> deskMic = u"desk_mic"_qs;
    const std::optional<QString> deskSpeaker = u"desk_speaker"_qs;
    const std::optional<QString> unplugged = u"gone_device"_qs;

    QTest::newRow("nothing chosen: unchanged") << none << none << deskMic << deskSpeaker << Kinds{};
    QTest::newRow("both found") << mic << speaker << mic << speaker << Kinds{};
    // The kinds are handled independently: the missing microphone ends up as none and is reported,
    // and the speaker is still switched to usb_headset.
    QTest::newRow("microphone unplugged") << unplugged << speaker << none << speaker << Kinds{AudioDeviceKind::input};
    // Missing kinds are compared as an ordered list, so input has to be reported before output.
    QTest::newRow("both unplugged") << unplugged << unplugged << none << none
                                    << Kinds{AudioDeviceKind::input, AudioDeviceKind::output};
    QTest::newRow("case matters") << std::optional<QString>(u"USB_HEADSET_MIC"_qs) << none << none << deskSpeaker
                                  << Kinds{AudioDeviceKind::input};
    // A speaker's name is no microphone.
    QTest::newRow("wrong kind") << speaker << none << none << deskSpeaker << Kinds{AudioDeviceKind::input};
}

void TestAudioDevices::applyDevices()
{
    QFETCH(std::optional<QString>, input);
    QFETCH(std::optional<QString>, output);
    QFETCH(std::optional<QString>, currentInput);
    QFETCH(std::optional<QString>, currentOutput);
    QFETCH(Kinds, missing);

    // Gives each row the same known start. Without it, "unchanged" could not be told from
    // "cleared".
    m_manager->setCurrent(AudioDeviceKind::input, {u"desk_mic"_qs, false});
    m_manager->setCurrent(AudioDeviceKind::output, {u"desk_speaker"_qs, false});
    Kinds reported;
    // The list is compared directly afterwards, so the callback has to run before applyDevices()
    // returns.
    m_manager->applyDevices(input, output, [&reported](AudioDeviceKind kind) { reported.append(kind); });
    QCOMPARE(reported, missing);
    QCOMPARE(m_manager->currentDeviceName(AudioDeviceKind::input), currentInput);
    QCOMPARE(m_manager->currentDeviceName(AudioDeviceKind::output), currentOutput);
}

void TestAudioDevices::snapshotOfTheDefaultEntry()
{
    // The daemon keeps the default from whichever test set it last, so it is set here and not
    // assumed.
    QVERIFY(m_daemon->setDefaultMicrophone(u"desk_mic"_qs));
    const AudioDevices first = m_manager->snapshot();
    // The default microphone is listed, yet the engine uses the default entry.
    QCOMPARE(first.inputs.first().id, u"desk_mic"_qs);
    QCOMPARE(first.input, std::nullopt);
    QCOMPARE(first.output, std::nullopt);
    // With nothing changed in between, two snapshots are equal, so a caller can compare them to
    // see whether there is anything new.
    QCOMPARE(m_manager->snapshot(), first);

    // Choosing the default microphone by name is not the same as following the default: the
    // snapshot now carries its id where it held nullopt before.
    m_manager->applyDevices(u"desk_mic"_qs, std::nullopt, {});
    QCOMPARE(m_manager->snapshot().input, u"desk_mic"_qs);
}

void TestAudioDevices::announcesListChanges()
{
    // Connected before any device is added, so the first announcement is already counted.
    QSignalSpy changed(m_manager.get(), &AudioDeviceManager::devicesChanged);
    // The watch notes the lists once connected; only later changes count.
    QTRY_COMPARE(m_server->devices(SoundServer::Direction::playback).size(), 2);

    // The returned number identifies the loaded device for remove(), which takes it away again
    // further down.
    const int module = m_daemon->addSpeaker(u"dock_speaker"_qs, u"Dock Speaker"_qs);
    QVERIFY(module >= 0);
    QVERIFY(changed.wait(5000));
    QCOMPARE(m_manager->audioDeviceList(AudioDeviceKind::output).last().id, u"dock_speaker"_qs);

    changed.clear();
    QVERIFY(m_daemon->remove(module));
    QVERIFY(changed.wait(5000));
    QCOMPARE(m_manager->audioDeviceList(AudioDeviceKind::output).size(), 2);

    // A volume step changes no list: the next announcement is the next real change.
    changed.clear();
    QVERIFY(m_daemon->pactl({u"set-sink-volume"_qs, u"desk_speaker"_qs, u"50%"_qs}));
    const int again = m_daemon->addMicrophone(u"dock_mic"_qs, u"Dock Microphone"_qs);
    QVERIFY(changed.wait(5000));
    // Announced with the list it changed: once the microphone is listed, an announcement for the
    // volume step before it would be in as well.
    const auto listed = [&] {
        return std::ranges::any_of(m_manager->audioDeviceList(AudioDeviceKind::input),
                                   [](const auto &device) { return device.id == u"dock_mic"_qs; });
    };
    // QTRY_VERIFY repeats the lookup while the event loop runs. Checking the spy first would be
    // too early to rule out a second announcement.
    QTRY_VERIFY(listed());
    test::eventsSettled();
    // One volume step and one new microphone must add up to one announcement; two would mean that
    // the step was taken for a change of the lists.
    QCOMPARE(changed.size(), 1);
    // Puts the daemon back to two speakers and two microphones for the tests that follow.
    QVERIFY(m_daemon->remove(again));
}

// Without a server the queries answer with empty lists and nullopt instead of failing, so the
// callers need no separate path for it.
void TestAudioDevices::unreachableServer()
{
    SoundServer nowhere(u"unix:/nonexistent/native"_qs);
    AudioDeviceManager manager(nowhere);
    QVERIFY(manager.audioDeviceList(AudioDeviceKind::input).isEmpty());
    QCOMPARE(nowhere.defaultDevice(SoundServer::Direction::playback), std::nullopt);
    Kinds reported;
    // A named microphone counts as missing when there is no list to find it in. The output was not
    // asked for, so it is not reported.
    manager.applyDevices(u"desk_mic"_qs, std::nullopt, [&reported](AudioDeviceKind kind) { reported.append(kind); });
    QCOMPARE(reported, Kinds{AudioDeviceKind::input});
    QCOMPARE(manager.snapshot(), AudioDevices{});
}

OSTRANE_TEST_MAIN(TestAudioDevices)
#include "tst_AudioDevices.moc"
