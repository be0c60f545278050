/*
 * Checks how time stamps in text become instants, how they compare with a given now, and which
 * calendar day an instant falls on in a named zone. The tables work in pairs: a _data slot fills
 * the rows, and Qt Test runs the slot of the same name without the suffix once per row, which
 * fetches the columns by name. An invalid QDateTime in a row means that the text has to be
 * refused. The cache tests count entries in a DayFormatter of their own, while the thread test
 * goes through the static QuorvelDate calls.
 */
#include "foundation/dates/DayFormatter.h"
#include "foundation/dates/QuorvelDate.h"
#include "support/TestRegistry.h"

#include <QTest>

#include <thread>
#include <vector>

using namespace ostrane;

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Nine zones, one more than DayFormatter keeps, so that a first walk through the list empties its
// cache at the last entry. The order matters: the cache test expects index 0 to be a day behind
// index 4.
const QStringList kZones{u"America/Los_Angeles"_qs, u"America/New_York"_qs,  u"Europe/Berlin"_qs,
                         u"Europe/London"_qs,       u"Asia/Tokyo"_qs,        u"Australia/Sydney"_qs,
                         u"Pacific/Kiritimati"_qs,  u"Pacific/Pago_Pago"_qs, u"Asia/Kolkata"_qs};

} // namespace

class TestQuorvelDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parses_data();
    void parses();
    void hasPassed_data();
    void hasPassed();
    void dayString_data();
    void dayString();
    void dayCacheIsEmptiedAtTheNinthZone();
    void unknownZonesShareOneEntry();
    void dayStringFromManyThreads();
    void benchmarkParse();
};

void TestQuorvelDate::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("instant"); // invalid: none
    QTest::newRow("whole, Z") << u"2025-03-01T17:04:05Z"_qs << utc(2025, 3, 1, 17, 4, 5);
    QTest::newRow("whole, offset") << u"2025-03-01T17:04:05+02:00"_qs << utc(2025, 3, 1, 15, 4, 5);
    // 22:30 at five and a half hours behind UTC is 22:30 + 5:30 = 04:00 on the next day. The
    // minutes of the offset take the sign of its hours.
    QTest::newRow("negative offset over midnight") << u"2025-03-01T22:30:00-05:30"_qs << utc(2025, 3, 2, 4, 0, 0);
    QTest::newRow("fraction") << u"2025-03-01T17:04:05.250Z"_qs << utc(2025, 3, 1, 17, 4, 5, 250);
    QTest::newRow("microseconds") << u"2025-03-01T17:04:05.123456+00:00"_qs << utc(2025, 3, 1, 17, 4, 5, 123);
    // The digits are a decimal fraction and not a count: .5 is 500 ms, not 5 ms.
    QTest::newRow("one digit") << u"2025-03-01T17:04:05.5Z"_qs << utc(2025, 3, 1, 17, 4, 5, 500);
    QTest::newRow("leap day") << u"2024-02-29T00:00:00Z"_qs << utc(2024, 2, 29, 0, 0, 0);
    QTest::newRow("leap day of a 400th year") << u"2000-02-29T23:59:59.999Z"_qs << utc(2000, 2, 29, 23, 59, 59, 999);
    QTest::newRow("before the epoch") << u"1969-12-31T23:59:59.500Z"_qs << utc(1969, 12, 31, 23, 59, 59, 500);
    QTest::newRow("first year") << u"0001-01-01T00:00:00+01:00"_qs << utc(-1, 12, 31, 23, 0, 0); // no year 0
    QTest::newRow("last year") << u"9999-12-31T23:59:59Z"_qs << utc(9999, 12, 31, 23, 59, 59);

    QTest::newRow("empty") << QString() << QDateTime();
    QTest::newRow("date only") << u"2025-03-01"_qs << QDateTime();
    QTest::newRow("no zone") << u"2025-03-01T17:04:05"_qs << QDateTime();
    QTest::newRow("no seconds") << u"2025-03-01T17:04Z"_qs << QDateTime();
    QTest::newRow("point without fraction") << u"2025-03-01T17:04:05.Z"_qs << QDateTime();
    QTest::newRow("blank instead of T") << u"2025-03-01 17:04:05Z"_qs << QDateTime();
    QTest::newRow("leading blank") << u" 2025-03-01T17:04:05Z"_qs << QDateTime();
    QTest::newRow("trailing text") << u"2025-03-01T17:04:05Zx"_qs << QDateTime();
    QTest::newRow("offset without colon") << u"2025-03-01T17:04:05+0200"_qs << QDateTime();
    QTest::newRow("no such day") << u"2025-02-29T17:04:05Z"_qs << QDateTime();
    QTest::newRow("no leap day in a 100th year") << u"1900-02-29T17:04:05Z"_qs << QDateTime();
    QTest::newRow("year zero") << u"0000-06-01T17:04:05Z"_qs << QDateTime();
    QTest::newRow("second 60") << u"2025-03-01T17:04:60Z"_qs << QDateTime();
    QTest::newRow("hour 24") << u"2025-03-01T24:00:00Z"_qs << QDateTime();
    QTest::newRow("offset hour 24") << u"2025-03-01T17:04:05+24:00"_qs << QDateTime();
    // The first four characters are the digits of 2025 in another script. QChar::isDigit() accepts
    // such digits, so a parser built on it would fail this row.
    QTest::newRow("arabic-indic digits") << u"\u0662\u0660\u0662\u0665-03-01T17:04:05Z"_qs << QDateTime();
}

void TestQuorvelDate::parses()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, instant);
    const std::optional<QDateTime> parsed = QuorvelDate::parse(text);
    QCOMPARE(parsed.has_value(), instant.isValid());
    if (parsed) {
        QCOMPARE(*parsed, instant);
        // QDateTime compares instants across time specs, so the line above would also pass for the
        // same moment in local time. The spec needs a check of its own.
        QCOMPARE(parsed->timeSpec(), Qt::UTC);
    }
    // The milliseconds are the same reading, worked out without Qt's calendar.
    const std::optional<qint64> milliseconds = QuorvelDate::parseMSecs(text);
    QCOMPARE(milliseconds.has_value(), instant.isValid());
    if (milliseconds)
        QCOMPARE(*milliseconds, instant.toMSecsSinceEpoch());
}

void TestQuorvelDate::hasPassed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passed");
    // "now" is 2025-03-01T17:04:05.250Z
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("unreadable") << u"soon"_qs << true;
    QTest::newRow("equal to now") << u"2025-03-01T17:04:05.250Z"_qs << true;
    QTest::newRow("same moment, other zone") << u"2025-03-01T18:04:05.250+01:00"_qs << true;
    QTest::newRow("a second ago") << u"2025-03-01T17:04:04.250Z"_qs << true;
    QTest::newRow("a second ahead") << u"2025-03-01T17:04:06.250Z"_qs << false;
    QTest::newRow("a millisecond ahead") << u"2025-03-01T17:04:05.251Z"_qs << false;
}

void TestQuorvelDate::hasPassed()
{
    QFETCH(QString, text);
    QFETCH(bool, passed);
    // Now is passed in, so the rows do not depend on when the test runs and can sit a millisecond
    // apart: .251 is still ahead of .250, while .250 itself has passed. Text that cannot be read
    // counts as passed.
    QCOMPARE(QuorvelDate::hasPassed(text, utc(2025, 3, 1, 17, 4, 5, 250)), passed);
}

void TestQuorvelDate::dayString_data()
{
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("day");
    // Los Angeles is eight hours behind UTC at this instant, at 21:30 on 1 March, while Berlin is
    // at 06:30 on 2 March.
    const QDateTime early = utc(2025, 3, 2, 5, 30, 0);
    QTest::newRow("Los Angeles") << early << u"America/Los_Angeles"_qs << u"2025-03-01"_qs;
    QTest::newRow("Berlin") << early << u"Europe/Berlin"_qs << u"2025-03-02"_qs;
    QTest::newRow("unknown zone is GMT") << early << u"Mars/Olympus_Mons"_qs << u"2025-03-02"_qs;
    QTest::newRow("empty zone is GMT") << utc(2025, 3, 1, 23, 59, 59) << QString() << u"2025-03-01"_qs;
    // Fourteen hours ahead of UTC, 10:00 on 31 December is midnight on 1 January, so month and
    // year change with the day.
    QTest::newRow("Kiritimati") << utc(2025, 12, 31, 10, 0, 0) << u"Pacific/Kiritimati"_qs << u"2026-01-01"_qs;
    QTest::newRow("small year") << utc(987, 6, 5, 12, 0, 0) << u"UTC"_qs << u"0987-06-05"_qs;
}

void TestQuorvelDate::dayString()
{
    QFETCH(QDateTime, instant);
    QFETCH(QString, zone);
    QFETCH(QString, day);
    QCOMPARE(QuorvelDate::dayString(instant, zone), day);
}

void TestQuorvelDate::dayCacheIsEmptiedAtTheNinthZone()
{
    DayFormatter days;
    const QDateTime instant = utc(2025, 3, 2, 5, 30, 0);
    QStringList first;
    for (qsizetype i = 0; i < kZones.size(); ++i) {
        first << days.dayString(instant, kZones.at(i));
        // The count runs from 1 to 8 while i goes from 0 to 7. The ninth zone finds the cache full
        // and empties it before its own entry goes in, which leaves 1.
        QCOMPARE(days.cachedZoneCount(), i < 8 ? i + 1 : 1);
    }
    // Further walks start with a partly filled cache, so entries are dropped and made again at
    // other places in the list. The text for a zone must not depend on that.
    for (int round = 0; round < 3; ++round) {
        for (qsizetype i = 0; i < kZones.size(); ++i)
            QCOMPARE(days.dayString(instant, kZones.at(i)), first.at(i));
    }
    // The rounds above compare the formatter with itself. These two fixed days catch a result that
    // is the same each time but wrong.
    QCOMPARE(first.at(0), u"2025-03-01"_qs);
    QCOMPARE(first.at(4), u"2025-03-02"_qs);
}

void TestQuorvelDate::unknownZonesShareOneEntry()
{
    DayFormatter days;
    const QDateTime instant = utc(2025, 3, 2, 5, 30, 0);
    for (const QString &zone : {u"Nowhere/One"_qs, u"Nowhere/Two"_qs, u"UTC"_qs, QString()})
        QCOMPARE(days.dayString(instant, zone), u"2025-03-02"_qs);
    QCOMPARE(days.cachedZoneCount(), 1);
    QCOMPARE(days.dayString(QDateTime(), u"UTC"_qs), QString());
}

void TestQuorvelDate::dayStringFromManyThreads()
{
    const QDateTime instant = utc(2025, 3, 2, 5, 30, 0);
    QStringList expected;
    for (const QString &zone : kZones)
        expected << QuorvelDate::dayString(instant, zone);

    // The workers count mismatches because a failing QCOMPARE would merely return from the lambda.
    // The total is compared on the test's own thread after the joins.
    std::atomic<int> wrong = 0;
    constexpr int kThreads = 6;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run. The locals
        // captured by reference live until the joins below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Each thread starts one zone further on, so they ask for different zones at the
                // same time. For t = 5 and i = 4 the sum 9 wraps to index 0.
                const qsizetype zone = (i + t) % kZones.size();
                if (QuorvelDate::dayString(instant, kZones.at(zone)) != expected.at(zone))
                    ++wrong;
                if (!QuorvelDate::parse(u"2025-03-01T17:04:05.250Z"))
                    ++wrong;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
}

void TestQuorvelDate::benchmarkParse()
{
    QBENCHMARK {
        QuorvelDate::parse(u"2025-03-01T17:04:05.250+02:00");
        QuorvelDate::dayString(utc(2025, 3, 2, 5, 30, 0), u"Europe/Berlin"_qs);
    }
}

// The class is declared in a .cpp file, so its moc output has to be included below, after the
// declaration.
OSTRANE_TEST_MAIN(TestQuorvelDate)
#include "tst_QuorvelDate.moc"
