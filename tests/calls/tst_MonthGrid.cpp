/*
 * Exercises the month grid as a plain list model, without a window: 42 cells from a Sunday on,
 * whose month follows the chosen day. The first test checks the layout through the model's roles,
 * the next two send it picks, steps, typed days and month changes and count the picked signal, and
 * the last checks the parser for typed days alone. A model tester stays attached wherever a grid
 * is built, so a change the grid announces wrongly fails the test that caused it.
 */
#include "calls/filters/MonthGrid.h"
#include "support/TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;

/// The month grid of the custom range's day pickers: which days it lays out, which may be
/// chosen, how choices and typed days move it.
class TestMonthGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void laysOutSixWeeksFromSunday_data();
    void laysOutSixWeeksFromSunday();
    void choosesNothingBeforeTheEarliest();
    void choicesMoveTheMonth();
    void readsTypedDays_data();
    void readsTypedDays();
};

void TestMonthGrid::laysOutSixWeeksFromSunday_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("inMonth");
    QTest::addColumn<QString>("title");
    // 1 January 2030 is a Tuesday, so two December days lead: 2 + 31 + 9 = 42 cells.
    QTest::newRow("starts on a Tuesday") << QDate(2030, 1, 17) << QDate(2029, 12, 30) << QDate(2030, 2, 9) << 31
                                         << u"January 2030"_qs;
    // No leading days here: 30 days of September and 12 of October fill the 42 cells.
    QTest::newRow("starts on a Sunday") << QDate(2030, 9, 30) << QDate(2030, 9, 1) << QDate(2030, 10, 12) << 30
                                        << u"September 2030"_qs;
    QTest::newRow("leap February") << QDate(2024, 2, 29) << QDate(2024, 1, 28) << QDate(2024, 3, 9) << 29
                                   << u"February 2024"_qs;
    // The month fills exactly four rows; the grid keeps its six, so two whole weeks of March
    // follow: 28 + 14 = 42.
    QTest::newRow("four-week February") << QDate(2026, 2, 1) << QDate(2026, 2, 1) << QDate(2026, 3, 14) << 28
                                        << u"February 2026"_qs;
}

void TestMonthGrid::laysOutSixWeeksFromSunday()
{
    QFETCH(QDate, day);
    MonthGrid grid;
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A fixed today keeps the result independent of the day the test runs.
    grid.setToday(QDate(2030, 1, 17));
    grid.setSelected(day);
    QCOMPARE(grid.rowCount(), MonthGrid::cellCount);
    QTEST(grid.title(), "title");
    QTEST(grid.data(grid.index(0), MonthGrid::DateRole).toDate(), "first");
    QTEST(grid.data(grid.index(MonthGrid::cellCount - 1), MonthGrid::DateRole).toDate(), "last");
    QCOMPARE(grid.dayAt(0).dayOfWeek(), int(Qt::Sunday));
    int inMonth = 0;
    int selected = 0;
    int today = 0;
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QModelIndex cell = grid.index(row);
        // Each flag adds 0 or 1, so the sums count the cells that carry it.
        inMonth += grid.data(cell, MonthGrid::InMonthRole).toBool();
        selected += grid.data(cell, MonthGrid::SelectedRole).toBool();
        today += grid.data(cell, MonthGrid::TodayRole).toBool();
        QCOMPARE(grid.data(cell, MonthGrid::DayRole).toInt(), grid.dayAt(row).day());
        // With no earliest day set, the cells of the neighbouring months can be chosen too.
        QVERIFY(grid.data(cell, MonthGrid::EnabledRole).toBool());
    }
    QTEST(inMonth, "inMonth");
    QCOMPARE(selected, 1);
    // 17 January 2030 lies in the January grid alone; the other rows must mark no cell as today.
    QCOMPARE(today, grid.month() == QDate(2030, 1, 1) ? 1 : 0);
}

void TestMonthGrid::choosesNothingBeforeTheEarliest()
{
    MonthGrid grid;
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.setSelected(QDate(2030, 3, 20));
    grid.setEarliest(QDate(2030, 3, 10));
    // Made after the setup, so it counts just the choices that follow.
    QSignalSpy picked(&grid, &MonthGrid::picked);
    // March 2030 starts on a Friday: the 9th is cell 13, the 10th cell 14.
    QCOMPARE(grid.dayAt(14), QDate(2030, 3, 10));
    QVERIFY(!grid.data(grid.index(13), MonthGrid::EnabledRole).toBool());
    QVERIFY(grid.data(grid.index(14), MonthGrid::EnabledRole).toBool());
    // A disabled cell is ignored: no signal, and the choice stays on the 20th.
    grid.pick(13);
    QVERIFY(picked.isEmpty());
    QCOMPARE(grid.selected(), QDate(2030, 3, 20));
    // Typing is held to the same limit as the cells: the 9th can be read as a day but is refused.
    QVERIFY(!grid.pickText(u"3/9/2030"_qs));
    QVERIFY(picked.isEmpty());
    // The arrows stop at the earliest day; the month before it is not offered.
    grid.step(-30);
    // 30 days back from 20 March is 18 February; the step is cut to the earliest day and still
    // reported as one choice.
    QCOMPARE(grid.selected(), QDate(2030, 3, 10));
    QCOMPARE(picked.size(), 1);
    QVERIFY(!grid.canShowPrevious());
    grid.showPreviousMonth();
    QCOMPARE(grid.title(), u"March 2030"_qs);
    grid.showNextMonth();
    // April is shown now, and March can be reached again because its days from the 10th on are on
    // offer.
    QVERIFY(grid.canShowPrevious());
    // Rows outside 0 to 41 are ignored, so the count stays at the one step above.
    grid.pick(-1);
    grid.pick(MonthGrid::cellCount);
    QCOMPARE(picked.size(), 1);
}

void TestMonthGrid::choicesMoveTheMonth()
{
    MonthGrid grid;
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.setSelected(QDate(2030, 1, 30));
    QSignalSpy picked(&grid, &MonthGrid::picked);
    QCOMPARE(grid.selectedText(), u"Jan 30, 2030"_qs);
    // A trailing cell of the next month chooses it and shows that month.
    grid.pick(MonthGrid::cellCount - 1);
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.first().first().toDate(), QDate(2030, 2, 9));
    QCOMPARE(grid.title(), u"February 2030"_qs);
    // Browsing leaves the choice alone; a week back from it is January again.
    grid.showNextMonth();
    grid.showNextMonth();
    QCOMPARE(grid.title(), u"April 2030"_qs);
    QCOMPARE(grid.selected(), QDate(2030, 2, 9));
    // Steps count from the chosen 9 February, not from the April in view, so the month jumps back
    // with the choice.
    grid.step(-7);
    QCOMPARE(grid.selected(), QDate(2030, 2, 2));
    grid.step(-7);
    QCOMPARE(grid.title(), u"January 2030"_qs);
    QVERIFY(grid.pickText(u" 2030-12-31 "_qs));
    QCOMPARE(grid.title(), u"December 2030"_qs);
    // One pick, two steps and one typed day; the two month changes report nothing.
    QCOMPARE(picked.size(), 4);
}

void TestMonthGrid::readsTypedDays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("day");
    // The month comes first: this is 5 January, not 1 May.
    QTest::newRow("month first") << u"1/5/2030"_qs << QDate(2030, 1, 5);
    QTest::newRow("padded") << u"01/05/2030"_qs << QDate(2030, 1, 5);
    QTest::newRow("ISO") << u"2030-01-05"_qs << QDate(2030, 1, 5);
    QTest::newRow("as shown") << u"Jan 5, 2030"_qs << QDate(2030, 1, 5);
    QTest::newRow("full month, loose blanks") << u"  January  5, 2030 "_qs << QDate(2030, 1, 5);
    QTest::newRow("no comma") << u"Jan 5 2030"_qs << QDate(2030, 1, 5);
    // A day that does not exist gives an invalid date; it does not roll over into March.
    QTest::newRow("no such day") << u"2/30/2030"_qs << QDate();
    QTest::newRow("no such month") << u"13/1/2030"_qs << QDate();
    QTest::newRow("no year") << u"Jan 5"_qs << QDate();
    QTest::newRow("words") << u"next Friday"_qs << QDate();
    QTest::newRow("empty") << QString() << QDate();
}

void TestMonthGrid::readsTypedDays()
{
    QFETCH(QString, text);
    QTEST(MonthGrid::readDay(text), "day");
}

OSTRANE_TEST_MAIN(TestMonthGrid)
#include "tst_MonthGrid.moc"
