/*
 * Checks two pure calculations with Qt Test: which span of transcript time the rows on screen
 * cover, and where time marks fall on an axis. The stretch and tick checks are table-driven: a
 * _data slot fills rows, and the slot of the same name runs once per row, fetching columns by
 * name. Stretch cases share six synthetic lines, so a frame's first value picks a line and thereby
 * the expected milliseconds.
 */
#include "support/TestRegistry.h"
#include "transcript/lines/VisibleStretch.h"
#include "transcript/player/LaneAxis.h"

#include <QTest>

using namespace ostrane;

using Frames = QList<RowFrame>;
using Stretch = std::optional<TranscriptPage::HoldSpan>;
using Ticks = QList<double>;

namespace {

/// Lines of 10 s each, line i from i × 10 s to i × 10 s + 8 s.
QList<CallTranscript::Line> tenSecondLines(int count)
{
    QList<CallTranscript::Line> lines;
    for (int i = 0; i < count; ++i) {
        CallTranscript::Line line;
        line.index = i;
        // Widened before multiplying, so the product is computed in 64 bits.
        line.start_ms = qint64(i) * 10000;
        line.end_ms = qint64(i) * 10000 + 8000;
        line.kind = u"speech"_qs;
        lines.append(line);
    }
    return lines;
}

} // namespace

/// What the transcript's list reports as on screen, and the time axis of the lanes under it.
class TestVisibleStretch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the slots by name, so renaming one without its _data partner breaks the link.
    void stretch_data();
    void stretch();
    void ticks_data();
    void ticks();
    void fractions();
};

void TestVisibleStretch::stretch_data()
{
    QTest::addColumn<Frames>("frames");
    QTest::addColumn<qreal>("height");
    QTest::addColumn<Stretch>("expected");
    const Frames rows{{0, -50, -5}, {1, -3, 60}, {2, 62, 150}, {3, 152, 260}, {4, 262, 400}};
    QTest::newRow("rows reaching in") << rows << 300.0 << Stretch({10000, 48000});
    // Cut off by less than 10 points at the top: the stretch starts with the next row.
    QTest::newRow("first row barely shown") << Frames{{1, -55, 8}, {2, 10, 100}} << 300.0 << Stretch({20000, 28000});
    // Row 3 shows only 9 points (291 to 300), so the stretch ends with row 2.
    QTest::newRow("last row barely shown") << Frames{{2, 10, 100}, {3, 291, 400}} << 300.0 << Stretch({20000, 28000});
    QTest::newRow("order of frames does not matter")
        << Frames{{3, 152, 260}, {1, -3, 60}, {2, 62, 150}} << 300.0 << Stretch({10000, 38000});
    QTest::newRow("height not known yet") << rows << 0.0 << Stretch();
    QTest::newRow("no row shown") << Frames{{0, -50, 5}} << 300.0 << Stretch();
    QTest::newRow("no frames") << Frames{} << 300.0 << Stretch();
    // Index 7 is past the six lines; the result is empty even though row 4 is valid.
    QTest::newRow("a row left from a longer list") << Frames{{4, 0, 50}, {7, 52, 100}} << 300.0 << Stretch();
}

void TestVisibleStretch::stretch()
{
    // Names and types here must match the columns added in stretch_data().
    QFETCH(Frames, frames);
    QFETCH(qreal, height);
    QFETCH(Stretch, expected);
    QCOMPARE(visibleStretch(tenSecondLines(6), frames, height), expected);
}

void TestVisibleStretch::ticks_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<Ticks>("expected");
    QTest::newRow("unknown") << 0.0 << Ticks{0};
    QTest::newRow("negative") << -5.0 << Ticks{0};
    QTest::newRow("5 minutes: every 30 s") << 300.0 << Ticks{0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300};
    // Marks stay on whole steps: the last is 300, not the length 301.
    QTest::newRow("just over: every minute") << 301.0 << Ticks{0, 60, 120, 180, 240, 300};
    QTest::newRow("15 minutes") << 900.0
                                << Ticks{0, 60, 120, 180, 240, 300, 360, 420, 480, 540, 600, 660, 720, 780, 840, 900};
    QTest::newRow("40 minutes: every 5") << 2400.0 << Ticks{0, 300, 600, 900, 1200, 1500, 1800, 2100, 2400};
    QTest::newRow("an hour, the hour included")
        << 3600.0 << Ticks{0, 300, 600, 900, 1200, 1500, 1800, 2100, 2400, 2700, 3000, 3300, 3600};
    QTest::newRow("just over an hour: every 10") << 3601.0 << Ticks{0, 600, 1200, 1800, 2400, 3000, 3600};
}

void TestVisibleStretch::ticks()
{
    QFETCH(double, length);
    QFETCH(Ticks, expected);
    QCOMPARE(laneTicks(length), expected);
}

void TestVisibleStretch::fractions()
{
    QCOMPARE(laneFraction(30, 120), 0.25);
    QCOMPARE(laneFraction(-3, 120), 0.0);
    QCOMPARE(laneFraction(500, 120), 1.0);
    QCOMPARE(laneFraction(30, 0), 0.0);
    // NaN fails every ordered comparison, so range checks alone might let it through.
    QCOMPARE(laneFraction(std::numeric_limits<double>::quiet_NaN(), 120), 0.0);
}

// The class is declared in a .cpp file, so its meta-object code has to come from the .moc include
// below.
OSTRANE_TEST_MAIN(TestVisibleStretch)
#include "tst_VisibleStretch.moc"
