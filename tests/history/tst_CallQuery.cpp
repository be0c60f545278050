/*
 * Builds call history filters and compares the request parameters, flags, day ranges and labels
 * they give with fixed values. A filter's fields pass through queryItems into name and value
 * pairs, and requestPath joins such pairs into an encoded path. Day ranges are plain date texts
 * made from an instant and a time zone, so the tests pass in a fixed current time instead of
 * reading the clock. The tests share nothing that changes and do not depend on their order. The
 * options document is decoded separately, from JSON held in the last test.
 */
#include "history/query/CallQuery.h"
#include "history/records/CallOptions.h"
#include "support/DecodeFailure.h"
#include "support/TestRegistry.h"

#include <QSet>
#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

namespace {

using Items = QList<CallQuery::Item>;

// The name is read without a length, so it has to end in a zero character, as a u"" literal does.
CallQuery::Item item(const char16_t *name, const QString &value)
{
    return {QString::fromUtf16(name), value};
}

/// Noon of a day in Phoenix (UTC-7 all year).
QDateTime noonOn(int year, int month, int day)
{
    // Noon in Phoenix is 19:00 UTC, so the date is the same in both zones and a test can read the
    // day in either.
    return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone("America/Phoenix"));
}

const QTimeZone kPhoenix("America/Phoenix");

} // namespace

/// The filter of history requests, its day ranges and the options the filters offer.
class TestCallQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the
    // table for its namesake. The two names must therefore change together.
    void newQuery();
    void queryItems_data();
    void queryItems();
    void searchTerm_data();
    void searchTerm();
    void requestPath();
    void filterFlags();
    void rawValues();
    void directionChoices();
    void presets_data();
    void presets();
    void presetsInTheAccountZone();
    void customRange();
    void label_data();
    void label();
    void dayTextAndParsing();
    void decodesOptions();
};

void TestCallQuery::newQuery()
{
    const CallQuery query;
    QVERIFY(query.queryItems(true).isEmpty());
    QVERIFY(!query.isFiltered());
    QVERIFY(!query.hasExtraFilters());
    CallQuery mine;
    // Asking for one's own calls makes two filters unequal and is sent as who=mine, yet it does
    // not count as filtering.
    mine.mine = true;
    QVERIFY(mine != query);
    QVERIFY(!mine.isFiltered());
}

// A row holds one filter and the parameters expected for a page request and for a counts request.
// Lists compare position by position, so the order of the parameters matters too.
void TestCallQuery::queryItems_data()
{
    QTest::addColumn<CallQuery>("query");
    QTest::addColumn<Items>("pageItems");
    QTest::addColumn<Items>("countItems");

    // Both mine and an extension are set, and mine wins: the expected items have who=mine and no
    // extension.
    CallQuery everything;
    everything.view = CallView::voicemail;
    everything.mine = true;
    everything.extensionNumber = u"204"_qs;
    // Numbers are reduced to their digits and joined with commas. The first gives 14805550123, and
    // "ext" has no digits and leaves an empty entry, hence the comma at the end of the expected
    // value.
    everything.numbers = {u"+1 (480) 555-0123"_qs, u"ext"_qs};
    everything.through = u"rg-1"_qs;
    everything.search = u"  Ann  "_qs;
    everything.direction = CallDirection::inbound;
    everything.dates = CallDates{u"2026-12-01"_qs, u"2026-12-15"_qs};
    const Items common{
        item(u"q", u"Ann"_qs),        item(u"who", u"mine"_qs),          item(u"number", u"14805550123,"_qs),
        item(u"through", u"rg-1"_qs), item(u"direction", u"inbound"_qs), item(u"from", u"2026-12-01"_qs),
        item(u"to", u"2026-12-15"_qs)};
    // The view is sent as outcome, last and for pages only. The counts request leaves it out, so
    // its list is just the common items.
    QTest::newRow("everything, in order")
        << everything << (Items(common) << item(u"outcome", u"voicemail"_qs)) << common;

    CallQuery extension;
    extension.extensionNumber = u"204"_qs;
    QTest::newRow("extension when not mine")
        << extension << Items{item(u"extension", u"204"_qs)} << Items{item(u"extension", u"204"_qs)};

    // The view of all calls adds no outcome even to a page request, so both lists are equal here.
    CallQuery allView;
    allView.view = CallView::all;
    allView.direction = CallDirection::local;
    QTest::newRow("all has no outcome") << allView << Items{item(u"direction", u"local"_qs)}
                                        << Items{item(u"direction", u"local"_qs)};
}

void TestCallQuery::queryItems()
{
    QFETCH(CallQuery, query);
    QFETCH(Items, pageItems);
    QFETCH(Items, countItems);
    QCOMPARE(query.queryItems(true), pageItems);
    QCOMPARE(query.queryItems(false), countItems);
}

// The term is trimmed, dropped when shorter than three characters and cut to 100. The minimum
// counts characters as a reader sees them, while the cut counts code points.
void TestCallQuery::searchTerm_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("term");
    QTest::newRow("two letters in blanks") << u"  ab \n"_qs << QString();
    QTest::newRow("three letters") << u" abc "_qs << u"abc"_qs;
    QTest::newRow("150 letters cut to 100") << QString(150, u'a') << QString(100, u'a');
    // The emoji is a thumb followed by a skin tone, two code points. After 99 letters the thumb is
    // number 100 and stays, and the tone is number 101 and goes.
    QTest::newRow("cut by code points") << QString(99, u'a') + u"👍🏽"_qs << QString(99, u'a') + u"👍"_qs;
    // Four code points, but only two visible characters, so the text is too short to search for.
    QTest::newRow("two characters of several code points") << u"👍🏽👍🏽"_qs << QString();
}

void TestCallQuery::searchTerm()
{
    QFETCH(QString, search);
    QFETCH(QString, term);
    CallQuery query;
    query.search = search;
    QCOMPARE(query.searchTerm(), term);
    // The flag follows the term and not the raw text: "  ab " is typed in but does not filter.
    QCOMPARE(query.isFiltered(), !term.isEmpty());
}

void TestCallQuery::requestPath()
{
    CallQuery query;
    // Plus, blank, ampersand and equals sign have to be encoded inside a value. A bare ampersand
    // would start another parameter, and a bare plus is often read as a blank.
    query.search = u"+1 480 & more=x"_qs;
    const Items items = Items{item(u"page", u"1"_qs), item(u"limit", u"50"_qs)} + query.queryItems(true);
    QCOMPARE(CallQuery::requestPath(u"call-history"_qs, items),
             u"call-history?page=1&limit=50&q=%2B1%20480%20%26%20more%3Dx"_qs);
    // Without items the path stays as it is, with no question mark.
    QCOMPARE(CallQuery::requestPath(u"call-history/counts"_qs, {}), u"call-history/counts"_qs);
}

// The view counts as filtering but not as an extra filter. A through value or a day range counts
// as both.
void TestCallQuery::filterFlags()
{
    CallQuery query;
    query.view = CallView::missed;
    QVERIFY(query.isFiltered());
    QVERIFY(!query.hasExtraFilters());

    CallQuery through;
    through.through = u"rg-1"_qs;
    QVERIFY(through.isFiltered());
    QVERIFY(through.hasExtraFilters());

    CallQuery dated;
    dated.dates = CallDates{u"2026-12-01"_qs, u"2026-12-01"_qs};
    QVERIFY(dated.isFiltered() && dated.hasExtraFilters());
}

// Raw values match by exact case, so "Missed" and "Today" give nothing. "all" is a view but no
// preset, as having no dates stands for that.
void TestCallQuery::rawValues()
{
    QCOMPARE(allCases<CallView>().size(), 7);
    QCOMPARE(allCases<CallView>().last(), CallView::screened);
    QCOMPARE(fromRawValue<CallView>(u"callbacks"), CallView::callbacks);
    QCOMPARE(fromRawValue<CallView>(u"Missed"), std::nullopt);
    QCOMPARE(fromRawValue<CallDirection>(u"local"), CallDirection::local);
    QCOMPARE(fromRawValue<CallDates::Preset>(u"last3Months"), CallDates::Preset::last3Months);
    QCOMPARE(fromRawValue<CallDates::Preset>(u"all"), std::nullopt);
    QCOMPARE(fromRawValue<CallDates::Preset>(u"Today"), std::nullopt);
    // A view hashes like its raw text under the same seed.
    QCOMPARE(qHash(CallView::missed, 3), qHash(u"missed"_qs, 3));
}

// Local is offered when the first argument is 2, or when it is already the chosen direction. With
// 1 and local chosen the list still has three entries, so the current choice does not vanish from
// it.
void TestCallQuery::directionChoices()
{
    const QList<CallDirection> two{CallDirection::inbound, CallDirection::outbound};
    const QList<CallDirection> three{CallDirection::inbound, CallDirection::outbound, CallDirection::local};
    QCOMPARE(callDirectionChoices(1, std::nullopt), two);
    QCOMPARE(callDirectionChoices(0, CallDirection::inbound), two);
    QCOMPARE(callDirectionChoices(1, CallDirection::local), three);
    QCOMPARE(callDirectionChoices(2, std::nullopt), three);
}

void TestCallQuery::presets_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<CallDates::Preset>("preset");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    using P = CallDates::Preset;
    // The 13th is the last day of a week that began on Monday the 7th, and the 14th opens the next
    // one. The pair pins down that weeks run from Monday to Sunday.
    const QDateTime sunday = noonOn(2026, 12, 13);
    const QDateTime monday = noonOn(2026, 12, 14);
    QTest::newRow("today") << monday << P::today << u"2026-12-14"_qs << u"2026-12-14"_qs;
    QTest::newRow("yesterday") << monday << P::yesterday << u"2026-12-13"_qs << u"2026-12-13"_qs;
    QTest::newRow("this week on Sunday") << sunday << P::thisWeek << u"2026-12-07"_qs << u"2026-12-13"_qs;
    QTest::newRow("this week on Monday") << monday << P::thisWeek << u"2026-12-14"_qs << u"2026-12-14"_qs;
    QTest::newRow("last week") << sunday << P::lastWeek << u"2026-11-30"_qs << u"2026-12-06"_qs;
    QTest::newRow("this month") << monday << P::thisMonth << u"2026-12-01"_qs << u"2026-12-14"_qs;
    // The previous month is taken whole, from its first to its last day, although February has no
    // 31st.
    QTest::newRow("last month on 31 March")
        << noonOn(2026, 3, 31) << P::lastMonth << u"2026-02-01"_qs << u"2026-02-28"_qs;
    QTest::newRow("last month in January")
        << noonOn(2026, 1, 15) << P::lastMonth << u"2025-12-01"_qs << u"2025-12-31"_qs;
    // Three months before 31 May would be 31 February, so the start falls back to the last day of
    // that month: the 28th here and the 29th in 2028.
    QTest::newRow("last 3 months on 31 May")
        << noonOn(2026, 5, 31) << P::last3Months << u"2026-02-28"_qs << u"2026-05-31"_qs;
    QTest::newRow("last 3 months in a leap year")
        << noonOn(2028, 5, 31) << P::last3Months << u"2028-02-29"_qs << u"2028-05-31"_qs;
}

void TestCallQuery::presets()
{
    QFETCH(QDateTime, now);
    QFETCH(CallDates::Preset, preset);
    QFETCH(QString, from);
    QFETCH(QString, to);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(CallDates::preset(preset, now, kPhoenix), (CallDates{from, to}));
}

void TestCallQuery::presetsInTheAccountZone()
{
    // 03:00 UTC on the 15th is still the 14th in Phoenix.
    const QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(3, 0), QTimeZone::utc());
    // The day comes from the zone passed in, not from the one stored in the time: one instant
    // gives the 14th and the 15th.
    QCOMPARE(CallDates::preset(CallDates::Preset::today, now, kPhoenix).from, u"2026-12-14"_qs);
    QCOMPARE(CallDates::preset(CallDates::Preset::today, now, QTimeZone::utc()).from, u"2026-12-15"_qs);
}

void TestCallQuery::customRange()
{
    const QDateTime early = noonOn(2026, 12, 1);
    const QDateTime late = noonOn(2026, 12, 9);
    const CallDates range{u"2026-12-01"_qs, u"2026-12-09"_qs};
    QCOMPARE(CallDates::custom(early, late, kPhoenix), range);
    // Ends given in the wrong order are swapped, so from is not after to.
    QCOMPARE(CallDates::custom(late, early, kPhoenix), range);
}

void TestCallQuery::label_data()
{
    QTest::addColumn<CallDates>("dates");
    QTest::addColumn<QString>("label");
    // On a Monday this range is also the whole of this week so far, and the label for today takes
    // precedence.
    QTest::newRow("one day of today on a Monday") << CallDates{u"2026-12-14"_qs, u"2026-12-14"_qs} << u"Today"_qs;
    QTest::newRow("last week") << CallDates{u"2026-12-07"_qs, u"2026-12-13"_qs} << u"Last week"_qs;
    QTest::newRow("last 3 months") << CallDates{u"2026-09-14"_qs, u"2026-12-14"_qs} << u"Last 3 months"_qs;
    QTest::newRow("two days this year") << CallDates{u"2026-03-03"_qs, u"2026-03-09"_qs} << u"Mar 3 – Mar 9"_qs;
    // Both ends carry their year once one of them lies outside the current year. Ranges within
    // 2026 leave it out.
    QTest::newRow("into another year") << CallDates{u"2025-12-30"_qs, u"2026-01-02"_qs}
                                       << u"Dec 30, 2025 – Jan 2, 2026"_qs;
    QTest::newRow("one day") << CallDates{u"2026-03-03"_qs, u"2026-03-03"_qs} << u"Mar 3"_qs;
}

void TestCallQuery::label()
{
    QFETCH(CallDates, dates);
    QFETCH(QString, label);
    QCOMPARE(dates.label(noonOn(2026, 12, 14), kPhoenix), label);
}

void TestCallQuery::dayTextAndParsing()
{
    QCOMPARE(CallDates::dayText(u"2026-03-03"_qs, true), u"Mar 3, 2026"_qs);
    // Text that is no real date, such as month 13, comes back unchanged.
    QCOMPARE(CallDates::dayText(u"2026-13-03"_qs, false), u"2026-13-03"_qs);
    QCOMPARE(CallDates::dayText(u"soon"_qs, false), u"soon"_qs);
    QCOMPARE(CallDates::dayString(noonOn(2026, 3, 3), QTimeZone::utc()), u"2026-03-03"_qs);

    const auto days = CallDates{u"2026-03-03"_qs, u"2026-03-09"_qs}.parseDay(kPhoenix);
    QVERIFY(days);
    // Each end is the start of its day in the zone, midnight in Phoenix being 07:00 UTC. The last
    // value is therefore the start of the last day, not its end.
    QCOMPARE(days->first, QDateTime(QDate(2026, 3, 3), QTime(7, 0), QTimeZone::utc()));
    QCOMPARE(days->last, QDateTime(QDate(2026, 3, 9), QTime(7, 0), QTimeZone::utc()));
    // One unreadable end makes the whole range unreadable.
    QVERIFY(!(CallDates{u"2026-03-03"_qs, u"later"_qs}.parseDay(kPhoenix)));
}

void TestCallQuery::decodesOptions()
{
    const QByteArray body = R"({"timezone": "America/Phoenix", "extensions": [{"number": "204", "name": "Ann"}],
        "numbers": [{"number": "+14805550100", "friendly_name": null}, {"number": "+14805550101", "friendly_name": ""}],
        "own_extensions": ["204"], "later": true})";
    // The body has a key named later that the options do not know, and decoding passes over it.
    const auto options = json::decodeBytes<CallOptions>(body);
    QCOMPARE(options.timezone, u"America/Phoenix"_qs);
    QCOMPARE(options.extensions, (QList{CallOptions::Line{u"204"_qs, u"Ann"_qs}}));
    QCOMPARE(options.numbers->at(0).friendly_name, std::nullopt);
    QCOMPARE(options.own_extensions, QList{u"204"_qs});
    // An absent friendly name and an empty one are different numbers.
    const QSet<CallOptions::Number> numbers{options.numbers->at(0), CallOptions::Number{u"+14805550100"_qs, QString()}};
    QCOMPARE(numbers.size(), 2);

    // The extensions may be empty but must be there, while numbers and own extensions may be
    // missing. A failure names the key by its path, with list indexes counted from 0.
    const auto bare = json::decodeBytes<CallOptions>(R"({"timezone": "UTC", "extensions": []})");
    QVERIFY(!bare.numbers && !bare.own_extensions);
    QCOMPARE(test::decodeFailurePath<CallOptions>(R"({"timezone": "UTC"})"), u"extensions"_qs);
    QCOMPARE(test::decodeFailurePath<CallOptions>(R"({"timezone": "UTC", "extensions": [{"number": "204"}]})"),
             u"extensions[0].name"_qs);
}

OSTRANE_TEST_MAIN(TestCallQuery)
#include "tst_CallQuery.moc"
