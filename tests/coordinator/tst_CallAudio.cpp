// Mute, keypad digits and the device choice on a real call on loopback.

#include "CallFixture.h"
#include "calling/audio/AudioChoice.h"
#include "foundation/core/PlatformWords.h"
#include "support/QuietPeriod.h"
#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"
#include "support/media/SoundServerRoute.h"

using namespace ostrane;
using ostrane::test::CallFixture;

namespace {

using test::callId;

bool mutedIn(const CallFixture &f)
{
    const auto entry = f.entry();
    return entry && entry->muted;
}

} // namespace

class TestCallAudio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The desktop's sound server goes away mid-call: the person reads that the app can't reach
    // the sound system, and the call goes on without "Reconnecting…" while the room waits for
    // the server, in the call, instead of rejoining again and again.
    void aCallSaysWhenItCannotReachTheSoundSystem()
    {
        test::PrivateSoundServer sound;
        if (!sound.isRunning())
            QSKIP(qPrintable(sound.problem()));
        QVERIFY(sound.addSpeaker(u"desk_speaker"_qs, u"Desk Speaker"_qs) >= 0);
        QVERIFY(sound.addSteadyMicrophone(u"desk_mic"_qs, u"Desk Microphone"_qs) >= 0);
        QVERIFY(sound.setDefaultMicrophone(u"desk_mic"_qs));
        CallFixture f(test::appRouteOn(sound.address()));
        f.answerAndJoin();
        f.media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("active"));
        QTRY_COMPARE(f.stateOf(), QStringLiteral("active"));
        QTRY_VERIFY_WITH_TIMEOUT(f.media.heardLevel() > -40, 10000);

        sound.kill();
        QTRY_COMPARE_WITH_TIMEOUT(f.toasts.message(), PlatformWords::soundSystemUnreachable(), 10000);
        QVERIFY(f.toasts.isError());
        test::quietPeriod(2000);
        QCOMPARE(f.media.joins(), 1);
        QCOMPARE(f.stateOf(), QStringLiteral("active"));
        QVERIFY(!f.entry()->state.isReconnecting());
        QVERIFY(f.coordinator->lives().contains(callId));
    }

    void muteReachesTheRoomAndTheSpan()
    {
        CallFixture f;
        QVERIFY(!f.coordinator->setMuted(callId, true)); // no call yet
        f.answerAndJoin();
        QVERIFY(!f.coordinator->setMuted(u"00000000-0000-4000-8000-000000000009"_qs, true));

        QVERIFY(f.coordinator->setMuted(callId, true));
        QVERIFY(mutedIn(f)); // shown at once
        QTRY_VERIFY_WITH_TIMEOUT(f.media.clientMuted(), 5000);
        const auto since = f.coordinator->contexts().contexts.value(callId).mutedSince;
        QVERIFY(since);
        f.coordinator->setMuted(callId, true); // a running mute is not restarted
        QCOMPARE(f.coordinator->contexts().contexts.value(callId).mutedSince, since);

        // The command flips the current call back.
        f.coordinator->toggleMute();
        QVERIFY(!mutedIn(f));
        QTRY_VERIFY_WITH_TIMEOUT(!f.media.clientMuted(), 5000);
        const CallContext context = f.coordinator->contexts().contexts.value(callId);
        QCOMPARE(context.mutedSince, std::nullopt);
        QVERIFY(context.muted > 0);
        QCOMPARE(f.toasts.message(), QString());
    }

    void digitsGoIntoTheCall()
    {
        CallFixture f;
        f.coordinator->sendDigit(callId, u"5"_qs); // no call: nothing
        f.answerAndJoin();
        f.coordinator->sendDigit(callId, u"5"_qs);
        f.coordinator->sendDigit(callId, u"x"_qs); // not a keypad key: refused quietly
        f.coordinator->sendDigit(callId, u"#"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(f.media.dtmf().size(), 2, CallFixture::kKeyToneWaitMs);
        QCOMPARE(f.media.dtmf().at(0).digit, u"5"_qs);
        QCOMPARE(f.media.dtmf().at(1).code, 11u);
        QCOMPARE(f.toasts.message(), QString());
        QCOMPARE(f.stateOf(), u"dialing"_qs); // a digit changes no call
    }

    void digitsTypedQuicklyArriveInTheirOrder()
    {
        // A person types faster than a key reaches the room: the far side gets them as typed.
        CallFixture f;
        f.answerAndJoin();
        // Each key arrives as its own event, as a typed key does; the tone of one key may run
        // the event loop before the next.
        const QString typed = u"42#0123456789*#42#"_qs;
        for (const QChar key : typed) {
            QMetaObject::invokeMethod(
                f.coordinator, [&f, key] { f.coordinator->sendDigit(callId, QString(key)); }, Qt::QueuedConnection);
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.media.dtmf().size(), typed.size(), CallFixture::kKeyToneWaitMs);
        QString arrived;
        for (const auto &dtmf : f.media.dtmf())
            arrived += dtmf.digit;
        QCOMPARE(arrived, typed);
    }

    void chosenDevicesAreKeptForLaterCalls()
    {
        CallFixture f;
        f.coordinator->chooseMicrophone(u"usb_headset_mic"_qs);
        f.coordinator->chooseSpeaker(u"desk_speaker"_qs);
        f.coordinator->chooseMicrophone(std::nullopt);
        const AudioChoice choice =
            AudioChoice::load(QSettings(), QString::fromLatin1(test::CoordinatorFixture::kNamespace));
        QCOMPARE(choice.input, std::nullopt);
        QCOMPARE(choice.output, u"desk_speaker"_qs);
        QSettings().remove(AudioChoice::settingsKey(QString::fromLatin1(test::CoordinatorFixture::kNamespace)));
    }
};

OSTRANE_TEST_MAIN(TestCallAudio)
#include "tst_CallAudio.moc"
