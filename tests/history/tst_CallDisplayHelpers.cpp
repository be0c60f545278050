/*
 * Pins down the texts and keys the call history shows or compares: number keys, tidied names,
 * durations, joined names, day sections and server times. Most tests are tables of input and
 * expected text, while the grouping tests build small call lists and look at which positions land
 * in which day. The current time and the time zone are passed in as fixed values, and the default
 * locale is set before the first test, so the results do not depend on the machine's clock, zone
 * or language.
 */
#include "foundation/dates/QuorvelDate.h"
#include "foundation/phone/NumberKey.h"
#include "history/days/CallDays.h"
#include "history/days/ServerTimeText.h"
#include "history/words/CallWords.h"
#include "support/TestRegistry.h"

#include <QLocale>
#include <QSet>
#include <QTest>

using namespace ostrane;

namespace {

// Sets only the id and the start time; the grouping tests look at nothing else in a record.
CallRecord callAt(const QString &id, const QString &startTime)
{
    CallRecord record;
    record.id = id;
    record.start_time = startTime;
    return record;
}

// Day sections hold positions in the list that was grouped, not records, so the same list must be
// passed here to turn them back into ids.
QStringList ids(const QList<CallRecord> &calls, const QList<qsizetype> &positions)
{
    QStringList out;
    for (const qsizetype position : positions)
        out.append(calls.at(position).id);
    return out;
}

// The texts end in "Z", which Qt::ISODate reads as UTC, so the machine's own zone plays no part.
QDateTime utc(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

} // namespace

/// The small shared helpers of call wording: number keys, names, durations, day sections and
/// server times.
class TestCallDisplayHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void numberKey_data();
    void numberKey();
    void titleCase_data();
    void titleCase();
    void shortDuration_data();
    void shortDuration();
    void joinList_data();
    void joinList();
    void groupsByDayOfTheZone();
    void groupsRunsOfCallsAcrossClockChanges();
    void dayTitle_data();
    void dayTitle();
    void formatsServerTimes();
};

void TestCallDisplayHelpers::initTestCase()
{
    // The expected titles and times are in United States English, so the locale is fixed here,
    // once before all tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestCallDisplayHelpers::cleanupTestCase()
{
    // Leaves the C locale as the default for whatever still runs in this process.
    QLocale::setDefault(QLocale::c());
}

void TestCallDisplayHelpers::numberKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("country code and punctuation") << u"+1 (415) 555-0123"_qs << u"4155550123"_qs;
    QTest::newRow("dots") << u"415.555.0123"_qs << u"4155550123"_qs;
    // The twelve digits 442079460018 lose their first two, the country code in this case.
    QTest::newRow("another country: last ten") << u"+44 20 7946 0018"_qs << u"2079460018"_qs;
    QTest::newRow("seven digits stay whole") << u"555-0123"_qs << u"5550123"_qs;
    QTest::newRow("extension") << u"ext. 204"_qs << u"204"_qs;
    QTest::newRow("letters only") << u"anonymous"_qs << QString();
    QTest::newRow("empty") << QString() << QString();
    // The Arabic-Indic and fullwidth digits become 14805550123, and the last ten of those are the
    // key.
    QTest::newRow("digits of other scripts read as ASCII") << u"+١ ٤٨٠ ５５５ 0123"_qs << u"4805550123"_qs;
}

void TestCallDisplayHelpers::numberKey()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    // The qualifier is needed because the test method of the same name hides the free function.
    QCOMPARE(ostrane::numberKey(text), key);
    // The key's code is the same, read from the text or from the key; a shorter key with the
    // same value is another.
    QCOMPARE(numberKeyCode(text), codeOfNumberKey(key));
    // For example, "204" and "0204" have the same numeric value but need different codes.
    // Ten-digit keys are left out because a zero in front of them is cut off again when the last
    // ten digits are taken, which gives the same key.
    if (key.size() < 10)
        QVERIFY(numberKeyCode(text) != numberKeyCode(u"0"_qs + key));
}

void TestCallDisplayHelpers::titleCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tidied");
    QTest::newRow("runs of spaces survive") << u"JOHN  SMITH"_qs << u"John  Smith"_qs;
    // A name that already has lowercase letters is left as it is; the rows that change are all in
    // capitals.
    QTest::newRow("mixed case unchanged") << u"McDonald"_qs << u"McDonald"_qs;
    // The word begins with the bracket, so the H after it is not a first character and becomes
    // lowercase.
    QTest::newRow("bracket starts no word") << u"ACME (HQ)"_qs << u"Acme (hq)"_qs;
    QTest::newRow("only spaces split words") << u"MARY-ANNE O'NEIL"_qs << u"Mary-anne O'neil"_qs;
    QTest::newRow("accented") << u"ÉLODIE ÅSTRÖM"_qs << u"Élodie Åström"_qs;
    QTest::newRow("no letters") << u"+1 480"_qs << u"+1 480"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void TestCallDisplayHelpers::titleCase()
{
    QFETCH(QString, name);
    QFETCH(QString, tidied);
    QCOMPARE(CallWords::titleCase(name), tidied);
}

void TestCallDisplayHelpers::shortDuration_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << u"0s"_qs;
    QTest::newRow("59") << qint64(59) << u"59s"_qs;
    QTest::newRow("60") << qint64(60) << u"1m"_qs;
    QTest::newRow("61") << qint64(61) << u"1m 1s"_qs;
    QTest::newRow("3599") << qint64(3599) << u"59m 59s"_qs;
    QTest::newRow("3600") << qint64(3600) << u"1h"_qs;
    // From one hour on the seconds are dropped, and zero minutes are not written: 3659 is 1 h 0
    // min 59 s and shows as "1h". Likewise 7325 is 2 h 2 min 5 s and shows as "2h 2m".
    QTest::newRow("3659") << qint64(3659) << u"1h"_qs;
    QTest::newRow("3660") << qint64(3660) << u"1h 1m"_qs;
    QTest::newRow("7325") << qint64(7325) << u"2h 2m"_qs;
}

void TestCallDisplayHelpers::shortDuration()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(CallWords::shortDuration(seconds), text);
}

void TestCallDisplayHelpers::joinList_data()
{
    QTest::addColumn<QList<QString>>("names");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QList<QString>() << QString();
    QTest::newRow("one") << QList{u"Ana"_qs} << u"Ana"_qs;
    QTest::newRow("two") << QList{u"Ana"_qs, u"Bo"_qs} << u"Ana and Bo"_qs;
    // Only the last two names are joined by "and", with no comma before it.
    QTest::newRow("three") << QList{u"Ana"_qs, u"Bo"_qs, u"Cy"_qs} << u"Ana, Bo and Cy"_qs;
}

void TestCallDisplayHelpers::joinList()
{
    QFETCH(QList<QString>, names);
    QFETCH(QString, text);
    QCOMPARE(CallWords::joinList(names), text);
}

void TestCallDisplayHelpers::groupsByDayOfTheZone()
{
    const QTimeZone twoAhead("Africa/Johannesburg"); // UTC+2, no daylight saving
    const QDateTime now = utc(u"2026-12-16T10:00:00Z"_qs);
    // Two hours ahead, a and b fall on the 16th and c on the 15th, while x and y have no readable
    // start time.
    const QList records{
        callAt(u"a"_qs, u"2026-12-15T23:30:00Z"_qs), // 01:30 on the 16th there
        callAt(u"x"_qs, u"not a time"_qs),           callAt(u"b"_qs, u"2026-12-16T00:30:00Z"_qs),
        callAt(u"c"_qs, u"2026-12-15T12:00:00Z"_qs), callAt(u"y"_qs, QString()),
    };
    const QList<CallDays::Day> days = CallDays::group(records, twoAhead, now);
    // Sections follow the first appearance of their day in the list, not the date: a opens the
    // 16th, x opens the unknown section, b joins the first, c opens the 15th and y joins the
    // second.
    QCOMPARE(days.size(), 3);
    QCOMPARE(days.at(0).id, u"2026-12-16"_qs);
    QCOMPARE(days.at(0).title, u"Today"_qs);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE(ids(records, days.at(0).calls), (QStringList{u"a"_qs, u"b"_qs}));
    QCOMPARE(days.at(1).id, u"unknown"_qs);
    QCOMPARE(days.at(1).title, u"Earlier"_qs);
    QCOMPARE(ids(records, days.at(1).calls), (QStringList{u"x"_qs, u"y"_qs}));
    QCOMPARE(days.at(2).title, u"Yesterday"_qs);

    // In UTC the first two calls fall on different days.
    const QList<CallDays::Day> utcDays = CallDays::group(records, QTimeZone::utc(), now);
    // Here a belongs to the 15th and comes first, so that day leads although b is on the later
    // 16th.
    QCOMPARE(utcDays.at(0).id, u"2026-12-15"_qs);
    QCOMPARE(ids(records, utcDays.at(0).calls), (QStringList{u"a"_qs, u"c"_qs}));
    QVERIFY(CallDays::group({}, QTimeZone::utc(), now).isEmpty());
}

void TestCallDisplayHelpers::groupsRunsOfCallsAcrossClockChanges()
{
    // Newest first, one call every 47 minutes over the nights the clocks go forward and back:
    // each call lands on the day the zone gives its own start.
    for (const QString &around : {u"2026-03-09T12:00:00Z"_qs, u"2026-11-02T12:00:00Z"_qs}) {
        const QTimeZone zone("America/New_York");
        QList<CallRecord> records;
        // The last call starts 119 × 47 = 5593 minutes, or about 93 hours, before the first, so
        // the run spans several days on both sides of the night the clocks change, including the
        // day of 23 or 25 hours.
        for (int i = 0; i < 120; ++i) {
            const QString start = utc(around).addSecs(-47LL * 60 * i).toString(Qt::ISODate);
            records.append(callAt(QString::number(i), start));
        }
        const QList<CallDays::Day> days = CallDays::group(records, zone, utc(around));
        qsizetype grouped = 0;
        QSet<QString> seen;
        for (const CallDays::Day &day : days) {
            seen.insert(day.id);
            for (const qsizetype position : day.calls) {
                // Dereferenced without a test because each start text was written from a valid
                // instant above.
                const QDateTime start = *QuorvelDate::parse(records.at(position).start_time);
                QCOMPARE(day.id, QuorvelDate::dayString(start, u"America/New_York"_qs));
            }
            grouped += day.calls.size();
        }
        // Equal totals show that no call was dropped or counted twice, and as many distinct ids as
        // sections show that no day was split in two.
        QCOMPARE(grouped, records.size());
        QCOMPARE(seen.size(), days.size());
    }
}

void TestCallDisplayHelpers::dayTitle_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("title");
    QTest::newRow("today") << u"2026-12-16"_qs << u"Today"_qs;
    QTest::newRow("yesterday") << u"2026-12-15"_qs << u"Yesterday"_qs;
    QTest::newRow("this year") << u"2026-12-14"_qs << u"Monday, Dec 14"_qs;
    // The year is written only when it differs from the current one; the row above, in 2026, goes
    // without.
    QTest::newRow("a year ago") << u"2025-12-15"_qs << u"Monday, Dec 15, 2025"_qs;
    QTest::newRow("across the new year") << u"2025-12-31"_qs << u"Wednesday, Dec 31, 2025"_qs;
    QTest::newRow("unknown") << u"unknown"_qs << u"Earlier"_qs;
    // There is no month 13, so the text falls back to the same title as the unknown section.
    QTest::newRow("not a day") << u"2026-13-01"_qs << u"Earlier"_qs;
}

void TestCallDisplayHelpers::dayTitle()
{
    QFETCH(QString, day);
    QFETCH(QString, title);
    // 23:30 on the 15th in UTC is already the 16th in New Zealand.
    const QDateTime now = utc(u"2026-12-15T23:30:00Z"_qs);
    // Auckland is 13 hours ahead in December, so the local time is 12:30 on the 16th and "Today"
    // means that date.
    QCOMPARE(CallDays::dayTitle(day, QTimeZone("Pacific/Auckland"), now), title);
}

void TestCallDisplayHelpers::formatsServerTimes()
{
    const QTimeZone phoenix("America/Phoenix"); // UTC-7 all year
    const QString stamp = u"2026-12-15T22:45:00Z"_qs;
    // 22:45 less seven hours is 15:45. The character before PM is a narrow no-break space, U+202F,
    // so an ordinary space would not compare equal.
    QCOMPARE(formatServerTime(stamp, phoenix), u"3:45\u202FPM"_qs);
    QCOMPARE(formatServerDateTime(stamp, phoenix), u"Dec 15, 2026, 3:45\u202FPM"_qs);
    QCOMPARE(formatServerTime(QString(), phoenix), QString());
    // Text that cannot be read as a time comes back unchanged, and empty text stays empty.
    QCOMPARE(formatServerDateTime(u"yesterday"_qs, phoenix), u"yesterday"_qs);
}

// The generated moc file is included after this because the Q_OBJECT class is defined in this
// source and not in a header.
OSTRANE_TEST_MAIN(TestCallDisplayHelpers)
#include "tst_CallDisplayHelpers.moc"
