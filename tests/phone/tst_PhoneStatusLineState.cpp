/*
 * Exercises PhoneStatusLineState by itself, with no window or server behind it: one test sets its
 * texts side by side, the other runs a turn-off that succeeds or throws.
 */
#include "foundation/core/Errors.h"
#include "phone/status/PhoneStatusLineState.h"
#include "support/Await.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

/// The status line over the dial field: its warnings and the turn-off's busy title.
class TestPhoneStatusLineState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void warningsStandApart();
    void turnOffIsBusyUntilTheCoordinatorIsDone_data();
    void turnOffIsBusyUntilTheCoordinatorIsDone();
};

void TestPhoneStatusLineState::warningsStandApart()
{
    PhoneStatusLineState status;
    QCOMPARE(status.microphoneWarning(), QString());
    // Three texts are set before one is read back, so a setter that overwrote another's text would
    // show here.
    status.setMicrophoneDenied(true);
    status.setError(QStringLiteral("Couldn't reach the server."));
    status.setIncoming(QStringLiteral("Calls to you ring here."));
    QCOMPARE(status.microphoneWarning(),
             QStringLiteral("The desktop app can't use your microphone. Check the input device and its level in "
                            "your desktop's sound settings, and allow the microphone when your desktop asks, then "
                            "try again."));
    QCOMPARE(status.error(), QStringLiteral("Couldn't reach the server."));
    QCOMPARE(status.incoming(), QStringLiteral("Calls to you ring here."));
}

void TestPhoneStatusLineState::turnOffIsBusyUntilTheCoordinatorIsDone_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("succeeds") << false;
    QTest::newRow("fails") << true;
}

void TestPhoneStatusLineState::turnOffIsBusyUntilTheCoordinatorIsDone()
{
    QFETCH(bool, fails);
    PhoneStatusLineState status;
    QStringList seen;
    int calls = 0;
    // The handler calls runTurnOff() from inside itself. If that nested call ran the handler
    // again, calls would pass 1 and seen would hold more than one title.
    status.setTurnOff([&]() -> QCoro::Task<> {
        ++calls;
        seen << status.turnOffTitle();
        // A second press meanwhile starts nothing.
        co_await status.runTurnOff();
        if (fails)
            throw ValidationError(QStringLiteral("The server refused."));
    });
    QCOMPARE(status.turnOffTitle(), QStringLiteral("Turn off"));
    test::await(status.runTurnOff());
    // In the "fails" row the handler throws after the nested call. The checks from here on are the
    // same for both rows: a refusal too must leave the state idle and the title back at "Turn
    // off".
    QCOMPARE(seen, QStringList{QStringLiteral("Turning off…")});
    QCOMPARE(calls, 1);
    QVERIFY(!status.turningOff());
    QCOMPARE(status.turnOffTitle(), QStringLiteral("Turn off"));
}

OSTRANE_TEST_MAIN(TestPhoneStatusLineState)
#include "tst_PhoneStatusLineState.moc"
