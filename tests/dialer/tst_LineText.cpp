/*
 * Checks the text for a line with and without a caller ID, each row of the data function supplying
 * one case.
 */
#include "dialer/text/LineText.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

/// How the dialer names this computer's line.
class TestLineText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callingAsLine_data();
    void callingAsLine();
};

void TestLineText::callingAsLine_data()
{
    QTest::addColumn<QString>("callerID"); // empty for none
    QTest::addColumn<QString>("expected");
    // The ten digits 4805550123 are expected as (480) 555-0123, while the extension stays as it
    // is.
    QTest::newRow("with caller ID") << QStringLiteral("4805550123")
                                    << QStringLiteral("Calling as Ext 204 · caller ID (480) 555-0123");
    QTest::newRow("without") << QString() << QStringLiteral("Calling as Ext 204");
}

void TestLineText::callingAsLine()
{
    QFETCH(QString, callerID);
    QFETCH(QString, expected);
    MobileCallingOptions::Line line;
    line.id = QStringLiteral("l-1");
    line.number = QStringLiteral("204");
    // Leaves the optional unset for an empty column, so the second row tests a missing caller ID
    // and not an empty one.
    if (!callerID.isEmpty())
        line.caller_id = callerID;
    QCOMPARE(Dialer::callingAsLine(line), expected);
}

OSTRANE_TEST_MAIN(TestLineText)
#include "tst_LineText.moc"
