#include "calling/power/Power.h"
#include "support/TestRegistry.h"
#include "support/power/StandInLogind.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;

/// The coordinator's activities and wake watch against a stand-in login manager on the test's
/// private bus.
class TestPower : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::StandInLogind> m_logind;

    /// Begins an activity and waits for the login manager's answer when one is asked for.
    static std::unique_ptr<ProcessActivity> begun(const Power &power, quint64 options, const QString &reason)
    {
        auto activity = power.beginActivity(options, reason);
        if (options & ProcessActivity::idleSystemSleepDisabled) {
            // The answer arrives through the event loop, so a spy set up after the request still
            // catches it. The result of the wait is not checked here: callers look at
            // holdsInhibitor.
            QSignalSpy answered(activity.get(), &ProcessActivity::inhibitorAnswered);
            answered.wait(5000);
        }
        return activity;
    }

private Q_SLOTS:
    void init()
    {
        if (!test::StandInLogind::clientBus().isConnected())
            QSKIP("No private D-Bus session to stand the login manager on");
        m_logind = std::make_unique<test::StandInLogind>();
        QVERIFY(m_logind->start());
    }

    void cleanup() { m_logind.reset(); }

    void onACallKeepsTheMachineFromIdleSleep()
    {
        Power power(test::StandInLogind::clientBus());
        power.setCalling(begun(power, ProcessActivity::userInitiated, u"On a call"_qs));
        QVERIFY(power.calling()->holdsInhibitor());
        QCOMPARE(m_logind->inhibitors().size(), 1);
        const auto &inhibitor = m_logind->inhibitors().first();
        QCOMPARE(inhibitor.what, u"idle"_qs);
        QCOMPARE(inhibitor.why, u"On a call"_qs);
        QCOMPARE(inhibitor.mode, u"block"_qs);
        QVERIFY(!inhibitor.who.isEmpty());
        QCOMPARE(m_logind->held(), 1);

        // Ending the activity releases the inhibitor at once; the stand-in sees the descriptor
        // close when its event loop next runs.
        power.setCalling(nullptr);
        QTRY_COMPARE(m_logind->held(), 0);
    }

    void takingCallsAllowsIdleSleep()
    {
        Power power(test::StandInLogind::clientBus());
        // The two masks differ in a single bit, 0xFFFFFF − 0xEFFFFF = 0x100000; with it cleared,
        // nothing is asked of the login manager.
        QCOMPARE(ProcessActivity::userInitiatedAllowingIdleSystemSleep, quint64(0xEFFFFF));
        QCOMPARE(ProcessActivity::userInitiated, quint64(0xFFFFFF));
        power.setAttached(begun(power, ProcessActivity::userInitiatedAllowingIdleSystemSleep, u"Taking calls"_qs));
        QVERIFY(power.attached());
        QCOMPARE(power.attached()->reason(), u"Taking calls"_qs);
        // Nothing was asked of the login manager: a later request is the first it sees.
        auto call = begun(power, ProcessActivity::userInitiated, u"On a call"_qs);
        QCOMPARE(m_logind->inhibitors().size(), 1);
        QCOMPARE(m_logind->inhibitors().first().why, u"On a call"_qs);
    }

    void endedBeforeTheAnswerHoldsNothing()
    {
        Power power(test::StandInLogind::clientBus());
        // Calls beginActivity directly, not begun, so that the activity ends while its request is
        // still unanswered.
        power.setCalling(power.beginActivity(ProcessActivity::userInitiated, u"On a call"_qs));
        power.setCalling(nullptr);
        // The request still reaches the manager, which may grant it. The descriptor that comes
        // back for the ended activity must be closed, so the held count has to settle at 0.
        QTRY_COMPARE(m_logind->inhibitors().size(), 1);
        QTRY_COMPARE(m_logind->held(), 0);
    }

    void withoutLoginManager()
    {
        // Removes the manager that init started, so nobody grants the request and the activity
        // goes on without an inhibitor.
        m_logind.reset();
        Power power(test::StandInLogind::clientBus());
        auto activity = begun(power, ProcessActivity::userInitiated, u"On a call"_qs);
        QVERIFY(!activity->holdsInhibitor());
    }

    void wakeRunsTheHandler()
    {
        Power power(test::StandInLogind::clientBus());
        int wakes = 0;
        power.start([&wakes] { ++wakes; });
        QVERIFY(power.wakeObserver()->isWatching());
        // The signal carries true before sleep and false after it. Only false counts as a wake, so
        // this pair makes one; the lone false further down makes the second.
        m_logind->prepareForSleep(true);
        m_logind->prepareForSleep(false);
        QTRY_COMPARE(wakes, 1);
        m_logind->prepareForSleep(false);
        QTRY_COMPARE(wakes, 2);
    }

    void wakeAfterTheOwnerIsGone()
    {
        // Declared outside the block, so the handler's reference stays valid even if it were
        // called after its Power is gone.
        int wakes = 0;
        {
            Power power(test::StandInLogind::clientBus());
            power.start([&wakes] { ++wakes; });
        }
        // The witness listens on the same bus. Once it has seen the signal, the signal has been
        // delivered, and a count of 0 for the first handler is a result rather than a matter of
        // waiting too briefly.
        Power witness(test::StandInLogind::clientBus());
        int witnessed = 0;
        witness.start([&witnessed] { ++witnessed; });
        m_logind->prepareForSleep(false);
        QTRY_COMPARE(witnessed, 1);
        QCOMPARE(wakes, 0);
    }
};

OSTRANE_TEST_MAIN(TestPower)
#include "tst_Power.moc"
