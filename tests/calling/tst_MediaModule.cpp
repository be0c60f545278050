// The media module as the app loads it: the real module from beside the app makes a call the far
// side hears and reads recordings, and a module that is missing or is not the module is a clear
// error, never a crash.

#include "calling/media/AudioFileEngine.h"
#include "calling/media/LiveKitMedia.h"
#include "calling/media/MediaModule.h"
#include "calling/media/MediaRoomEngine.h"
#include "calling/media/MediaRoomError.h"
#include "calling/mediaroom/files/GstFileEngine.h"
#include "calling/mediaroom/room/GstRoomEngine.h"
#include "support/Await.h"
#include "support/BuildPaths.h"
#include "support/TestRegistry.h"
#include "support/audio/WavRecording.h"
#include "support/media/StubMediaServer.h"
#include "support/media/ToneRoute.h"

#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace ostrane;
using ostrane::test::StubMediaServer;
using ostrane::test::toneRoute;

// Drives the media module through its two loaders, one giving the engine for calls and one the
// engine for recordings. Addresses tell the module's engines from those linked into this test, and
// show that loading a directory twice gives one object. LiveKitMedia takes its engine from a
// callable, so loading waits for a join and its failure surfaces there. Unusable modules come as
// data rows, each staged in a fresh temporary directory and put through a direct load, a join and
// the recordings loader.
class TestMediaModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aCallThroughTheModuleIsHeard()
    {
        const QString directory = test::buildPath(OSTRANE_MEDIA_MODULE_DIR);
        MediaRoomEngine &engine = media_module::load(directory);
        // The module's own engine, not the one this test links.
        QVERIFY(&engine != &GstRoomEngine::shared());
        QCOMPARE(&media_module::load(directory), &engine);

        StubMediaServer server;
        QVERIFY(server.listen());
        server.addSipParticipant(u"sip-call-1"_qs, {{u"sip.callStatus"_qs, u"active"_qs}});
        int loads = 0;
        // The callable captures by reference, so the counter and directory are declared before the
        // adapter and outlive it.
        LiveKitMedia media(
            [&]() -> MediaRoomEngine & {
                ++loads;
                return media_module::load(directory);
            },
            toneRoute());
        auto call = test::await(
            media.join(server.url().toString(), server.token(u"mac"_qs), std::nullopt, {}, std::nullopt, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(server.heardLevel() > -40.0, 5000);
        if (call->close())
            call->disconnect();
        QTRY_VERIFY_WITH_TIMEOUT(server.clientLeft(), 5000);
        // One load covers the whole call, from join to leaving.
        QCOMPARE(loads, 1);
    }

    void aRecordingIsReadThroughTheModule()
    {
        const QString directory = test::buildPath(OSTRANE_MEDIA_MODULE_DIR);
        AudioFileEngine &files = media_module::loadAudioFiles(directory);
        QVERIFY(&files != &GstFileEngine::shared());
        QCOMPARE(&media_module::loadAudioFiles(directory), &files);
        // One second of a tone, then one of silence: the module decodes it into its waveform.
        QTemporaryDir folder;
        QFile file(folder.filePath(u"tone.wav"_qs));
        // The tone fills the first 8000 frames, one second at 8000 frames per second; 0.35 radians
        // a frame is about 446 Hz.
        const QByteArray wav = test::wavRecording(
            1, 2.0, [](qint64 frame, int) { return frame < 8000 ? 0.5 * std::sin(double(frame) * 0.35) : 0.0; });
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size());
        // Closing flushes buffered samples before the module opens the file by name.
        file.close();
        // Four values over two seconds give each half a second, so the first two cover the tone
        // and the last two the silence.
        const WaveformReading reading = files.readPeaks(file.fileName(), 4, {});
        // A failed check returns from the test here, before the empty optional would be
        // dereferenced below.
        QVERIFY2(reading.peaks, qPrintable(reading.problem));
        QCOMPARE(reading.peaks->size(), 1);
        const QList<float> &lane = reading.peaks->constFirst();
        QCOMPARE(lane.size(), 4);
        // The samples peak at 0.5, so readings above that are not simply the raw amplitude.
        QVERIFY(lane.at(0) > 0.5f && lane.at(1) > 0.5f);
        QVERIFY(lane.at(2) < 0.05f && lane.at(3) < 0.05f);
    }

    void aModuleThatCannotBeUsedIsAClearError_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("error");
        // Empty contents mean that no file is written at all, rather than an empty one.
        QTest::newRow("missing") << QByteArray() << u"is missing"_qs;
        QTest::newRow("not a library") << QByteArray("not a library") << u"could not be loaded"_qs;
        // A real library without the module's entry points.
        QFile other(QLibraryInfo::path(QLibraryInfo::LibrariesPath) + u"/libQt6Concurrent.so.6"_qs);
        QVERIFY(other.open(QIODevice::ReadOnly));
        // These bytes are later written under the module's own file name, so loading gets past the
        // library itself and fails on what it lacks.
        QTest::newRow("another library") << other.readAll() << u"is not the media module"_qs;
    }

    void aModuleThatCannotBeUsedIsAClearError()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, error);
        QTemporaryDir directory;
        if (!contents.isEmpty()) {
            // The file's scope ends with this block, which closes and flushes it before the load.
            QFile file(directory.filePath(media_module::fileName()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(contents), contents.size());
        }
        try {
            media_module::load(directory.path());
            // QFAIL records the failure and returns; it throws nothing the handler below could
            // take for the expected error.
            QFAIL("a module that cannot be used was loaded");
        } catch (const MediaRoomError &e) {
            QVERIFY2(e.description().contains(error), qPrintable(e.description()));
            QVERIFY2(e.description().contains(directory.path()), qPrintable(e.description()));
        }

        // A call then fails with that error, and the adapter keeps no session open.
        LiveKitMedia media([&]() -> MediaRoomEngine & { return media_module::load(directory.path()); }, toneRoute());
        try {
            test::await(media.join(u"wss://127.0.0.1:1"_qs, u"token"_qs, std::nullopt, {}, std::nullopt, std::nullopt));
            QFAIL("a call started without its engine");
        } catch (const MediaRoomError &e) {
            // A failed connection can also raise MediaRoomError, so the text is what ties this
            // failure to the module.
            QVERIFY2(e.description().contains(error), qPrintable(e.description()));
        }
        QCOMPARE(media.sessions(), 0);
        QVERIFY(!media.engineOn());

        // Recordings likewise.
        try {
            media_module::loadAudioFiles(directory.path());
            QFAIL("a module that cannot be used gave recordings");
        } catch (const MediaRoomError &e) {
            QVERIFY2(e.description().contains(error), qPrintable(e.description()));
        }
    }
};

OSTRANE_TEST_MAIN(TestMediaModule)
#include "tst_MediaModule.moc"
