/*
 * Checks how calls and texts become the history rows of one person, first as plain functions and
 * then through a load against a stub server. The plain cases cover titles, text details, day
 * words, search keys, and the sorting and cutting of rows. The load cases follow the whole path:
 * search keys are drawn from the person, the options reply gives the time zone, each key is
 * searched, and the calls found are filtered and turned into rows. Expected words depend on the US
 * English locale, which is set for the whole class.
 */
#include "history/numbers/DurationClock.h"
#include "history/numbers/NumberHistory.h"

#include "CallFixtures.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include <QJsonArray>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

using Who = EarlierCalls::Who;
using Text = NumberHistory::TextMessage;

// Phoenix stays seven hours behind UTC all year, so no expected value here shifts with daylight
// saving.
const QTimeZone kPhoenixZone("America/Phoenix");

QDateTime phoenix(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), kPhoenixZone);
}

// Works on its own copy of the call, so one template can serve several rows.
CallRecord at(CallRecord call, const QString &id, const QString &startTime)
{
    call.id = id;
    call.start_time = startTime;
    return call;
}

// Each call built here has 75 seconds of talk, which is why loaded rows end in 1:15. Calls that
// keep the default start have equal times.
QJsonObject callJson(const QString &id, const QString &direction, const QString &from, const QString &to,
                     const QString &start = u"2026-12-15T15:45:00Z"_qs)
{
    return QJsonObject{{u"id"_qs, id},
                       {u"start_time"_qs, start},
                       {u"direction"_qs, direction},
                       {u"from"_qs, QJsonObject{{u"number"_qs, from}, {u"name"_qs, QString()}}},
                       {u"to"_qs, QJsonObject{{u"number"_qs, to}, {u"voicemail_box"_qs, false}}},
                       {u"dialed_number"_qs, to},
                       {u"talk_seconds"_qs, 75},
                       {u"answered"_qs, true},
                       {u"voicemail_seconds"_qs, 0},
                       {u"has_recording"_qs, false}};
}

// A search reply has data and paging side by side at the top level; without the paging part it is
// not accepted as a page.
StubResponse page(const QJsonArray &calls)
{
    return StubResponse::json(
        200,
        QJsonObject{
            {u"data"_qs, calls},
            {u"paging"_qs, QJsonObject{{u"page"_qs, 1}, {u"total_items"_qs, calls.size()}, {u"total_pages"_qs, 1}}}});
}

StubResponse options(const QString &zone)
{
    return StubResponse::data(
        QJsonObject{{u"timezone"_qs, zone},
                    {u"extensions"_qs, QJsonArray{QJsonObject{{u"number"_qs, u"201"_qs}, {u"name"_qs, u"Ana"_qs}}}}});
}

// Row ids carry their kind as a prefix, such as call-a or text-t1, so a call and a text with the
// same id stay apart.
QStringList itemIds(const QList<NumberHistory::Item> &items)
{
    QStringList out;
    for (const NumberHistory::Item &item : items)
        out.append(item.id);
    return out;
}

const QString kSearch = u"call-history"_qs;
const QString kOptions = u"call-history/options"_qs;

} // namespace

/// The recent calls of one number or coworker, and the words of their rows.
class TestNumberHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void callTitle_data();
    void callTitle();
    void rowsNewestFirst();
    void textDetail_data();
    void textDetail();
    void dayText_data();
    void dayText();
    void searchKeys_data();
    void searchKeys();
    void loadsTheCallsOfANumber();
    void loadsTheCallsOfACoworker();
    void loadGoesOnAfterFailures();
    void loadSendsNothingWithoutUserOrKey();
};

// Weekday names, month names and the AM/PM form come from the default locale, so it is fixed here
// and does not depend on the machine.
void TestNumberHistory::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Sets the C locale so that the US one does not outlast this class.
void TestNumberHistory::cleanupTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void TestNumberHistory::callTitle_data()
{
    QTest::addColumn<CallRecord>("call");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("missed");
    QTest::newRow("outgoing, no answer") << makeCall(u"outbound"_qs) << u"Outgoing call · No answer"_qs << false;
    // 75 seconds of voicemail read as 1:15. A call that went to voicemail is titled as such but
    // still counts as missed.
    QTest::newRow("legacy voicemail") << changed(makeCall(u"inbound"_qs), [](CallRecord &c) {
        c.voicemail_seconds = 75;
    }) << u"Voicemail · 1:15"_qs << true;
    // An old-style incoming call without talk is taken as missed, although no field says so.
    QTest::newRow("legacy missed") << makeCall(u"inbound"_qs) << u"Missed call"_qs << true;
    QTest::newRow("internal, not connected") << makeCall(u"local"_qs) << u"Internal call · Not connected"_qs << false;
    // For a new-style call only its own missed field counts; when that is absent the call is
    // merely not connected.
    QTest::newRow("new-style without missed is not missed")
        << newStyle(makeCall(u"inbound"_qs)) << u"Incoming call · Not connected"_qs << false;
    // The missed field also outranks the direction: this call is outgoing, yet its title is
    // "Missed call".
    QTest::newRow("new-style missed") << changed(newStyle(makeCall(u"outbound"_qs)), [](CallRecord &c) {
        c.missed = true;
    }) << u"Missed call"_qs << true;
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. With an hour in front the minutes get two
    // digits; below that they are unpadded, and 59 seconds still show a leading 0.
    QTest::newRow("an hour and more") << makeCall(u"inbound"_qs, 3725) << u"Incoming call · 1:02:05"_qs << false;
    QTest::newRow("under a minute") << makeCall(u"outbound"_qs, 59) << u"Outgoing call · 0:59"_qs << false;
    QTest::newRow("internal, talked") << makeCall(u"local"_qs, 600) << u"Internal call · 10:00"_qs << false;
}

void TestNumberHistory::callTitle()
{
    QFETCH(CallRecord, call);
    QFETCH(QString, title);
    QFETCH(bool, missed);
    const QList<NumberHistory::Item> rows = NumberHistory::items({call}, {}, 5);
    // Checked before first() is used, since a row can be left out and first() needs a non-empty
    // list.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().title, title);
    QCOMPARE(rows.first().missed, missed);
    QCOMPARE(rows.first().detail, std::nullopt);
    QCOMPARE(rows.first().source.kind, NumberHistory::Item::Source::Kind::call);
    QCOMPARE(rows.first().source.call->id, call.id);
}

void TestNumberHistory::rowsNewestFirst()
{
    const CallRecord call = makeCall(u"inbound"_qs, 30);
    // Given out of order on purpose, with one time that has a fraction and one that does not
    // parse. The sorted result is b at 12:00:00.500, c at 11:00, a at 10:00.
    const QList<CallRecord> calls{at(call, u"a"_qs, u"2026-12-15T10:00:00Z"_qs),
                                  at(call, u"b"_qs, u"2026-12-15T12:00:00.500Z"_qs),
                                  at(call, u"bad"_qs, u"yesterday"_qs), at(call, u"c"_qs, u"2026-12-15T11:00:00Z"_qs)};
    // t1 has exactly the time of call c, to set up a tie between a call and a text.
    const QList<Text> texts{{u"t1"_qs, u"th-1"_qs, u"inbound"_qs, false, u"Hi"_qs, u"2026-12-15T11:00:00Z"_qs, 0},
                            {u"t2"_qs, u"th-1"_qs, u"inbound"_qs, false, u"Hi"_qs, u"later"_qs, 0}};
    const QList<NumberHistory::Item> rows = NumberHistory::items(calls, texts, 10);
    // Equal times keep calls before texts; unreadable times are left out.
    QCOMPARE(itemIds(rows), (QStringList{u"call-b"_qs, u"call-c"_qs, u"text-t1"_qs, u"call-a"_qs}));
    QCOMPARE(rows.at(2).title, u"Text"_qs);
    QCOMPARE(rows.at(2).detail, u"“Hi”"_qs);
    QCOMPARE(rows.at(2).source.threadID, u"th-1"_qs);
    QCOMPARE(rows.at(2).missed, false);

    // Nine calls go in oldest first, and a limit of 4 must give 9, 8, 7, 6. Cutting before sorting
    // would keep 1 to 4 instead.
    QList<CallRecord> nine;
    for (int i = 1; i <= 9; ++i)
        nine.append(at(call, QString::number(i), QStringLiteral("2026-12-0%1T10:00:00Z").arg(i)));
    QCOMPARE(itemIds(NumberHistory::items(nine, {}, 4)),
             (QStringList{u"call-9"_qs, u"call-8"_qs, u"call-7"_qs, u"call-6"_qs}));
}

void TestNumberHistory::textDetail_data()
{
    QTest::addColumn<Text>("text");
    QTest::addColumn<QString>("detail");
    // Spaces and line breaks around the body are trimmed before it is quoted, and an outgoing text
    // is introduced with "You:".
    QTest::newRow("sent, trimmed") << Text{u"t"_qs, u"th"_qs, u"outbound"_qs, false, u"  \nSee you at 3 \n"_qs, {}, 0}
                                   << u"You: “See you at 3”"_qs;
    // A body of blanks is empty after trimming, so the image count stands in for it. The count is
    // shown even when it is 0.
    QTest::newRow("two images") << Text{u"t"_qs, u"th"_qs, u"inbound"_qs, false, u" "_qs, {}, 2} << u"“2 images”"_qs;
    QTest::newRow("one image") << Text{u"t"_qs, u"th"_qs, u"inbound"_qs, false, QString(), {}, 1} << u"“1 image”"_qs;
    QTest::newRow("nothing") << Text{u"t"_qs, u"th"_qs, u"inbound"_qs, false, QString(), {}, 0} << u"“0 images”"_qs;
    // The automatic flag is looked at before the direction, otherwise this outgoing text would
    // begin with "You:".
    QTest::newRow("automatic, whatever its direction")
        << Text{u"t"_qs, u"th"_qs, u"outbound"_qs, true, u"Closed today"_qs, {}, 0}
        << u"Automatic reply: “Closed today”"_qs;
    QTest::newRow("received") << Text{u"t"_qs, u"th"_qs, u"inbound"_qs, false, u"Thanks"_qs, {}, 0} << u"“Thanks”"_qs;
}

void TestNumberHistory::textDetail()
{
    QFETCH(Text, text);
    QFETCH(QString, detail);
    QCOMPARE(NumberHistory::textDetail(text), detail);
}

void TestNumberHistory::dayText_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    // One minute past midnight on Wednesday, 16 December, so that calendar days and spans of 24
    // hours give different answers: 23:59 is two minutes ago and already yesterday.
    const QDateTime justAfterMidnight = phoenix(16, 0, 1);
    QTest::newRow("the day before, two minutes ago") << phoenix(15, 23, 59) << justAfterMidnight << u"Yesterday"_qs;
    // A time on the same day shows the clock. The character before AM is a narrow no-break space,
    // U+202F, so an ordinary space would not compare equal.
    QTest::newRow("today") << phoenix(16, 0, 0) << justAfterMidnight << u"12:00\u202FAM"_qs;
    // A time later on the same day is still treated as today.
    QTest::newRow("later than now") << phoenix(16, 15, 45) << justAfterMidnight << u"3:45\u202FPM"_qs;
    QTest::newRow("three days ago") << phoenix(13, 9, 0) << justAfterMidnight << u"Sun"_qs;
    QTest::newRow("six days ago") << phoenix(10, 9, 0) << justAfterMidnight << u"Thu"_qs;
    // Weekday names stop at six days. Seven days back is a Wednesday again, the same weekday as
    // now, so the date is shown instead.
    QTest::newRow("seven days ago") << phoenix(9, 9, 0) << justAfterMidnight << u"Dec 9"_qs;
    // Days are counted in the zone: 06:30 UTC is still the evening before in Phoenix.
    QTest::newRow("the zone's calendar") << QDateTime(QDate(2026, 12, 16), QTime(6, 30), QTimeZone::utc())
                                         << QDateTime(QDate(2026, 12, 16), QTime(7, 0), QTimeZone::utc())
                                         << u"Yesterday"_qs;
}

void TestNumberHistory::dayText()
{
    QFETCH(QDateTime, at);
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    QCOMPARE(NumberHistory::dayText(at, kPhoenixZone, now), text);
}

void TestNumberHistory::searchKeys_data()
{
    QTest::addColumn<Who>("who");
    QTest::addColumn<QStringList>("keys");
    // Both spellings reduce to the same key, and a repeated key is dropped so that it is not
    // searched twice.
    QTest::newRow("one number written twice")
        << Who::forNumbers({u"+1 (480) 555-0123"_qs, u"4805550123"_qs}) << QStringList{u"4805550123"_qs};
    QTest::newRow("an extension is no number key") << Who::forNumbers({u"201"_qs}) << QStringList();
    // The key is the last ten digits: +44 20 7946 0958 has the digits 442079460958 and gives
    // 2079460958. 123 is too short and does not use up one of the three places, so the first three
    // usable numbers are kept, in the order given.
    QTest::newRow("at most three") << Who::forNumbers(
        {u"4805550001"_qs, u"123"_qs, u"4805550002"_qs, u"+44 20 7946 0958"_qs, u"4805550003"_qs, u"4805550004"_qs})
                                   << QStringList{u"4805550001"_qs, u"4805550002"_qs, u"2079460958"_qs};
    // A coworker's extension skips the length rule that drops 201 when it is given as a number.
    QTest::newRow("a coworker's extension as it is") << Who::forCoworker(u"201"_qs) << QStringList{u"201"_qs};
}

void TestNumberHistory::searchKeys()
{
    QFETCH(Who, who);
    QFETCH(QStringList, keys);
    QCOMPARE(NumberHistory::searchKeys(who), keys);
    QCOMPARE(durationClock(3725), u"1:02:05"_qs);
}

void TestNumberHistory::loadsTheCallsOfANumber()
{
    SessionFixture f;
    f.signIn(u"tok"_qs);
    f.server.route("GET", kOptions, options(u"America/Phoenix"_qs));
    // The stub returns more than was asked for, so the load must filter for itself. Incoming calls
    // are matched by "from" and outgoing ones by "to", whatever the spelling; "other" belongs to
    // someone else, and "bad" matches but has no readable time.
    f.server.route("GET", kSearch,
                   page({callJson(u"in"_qs, u"inbound"_qs, u"+1 480 555 0123"_qs, u"201"_qs),
                         callJson(u"other"_qs, u"inbound"_qs, u"+14805550999"_qs, u"201"_qs),
                         callJson(u"out"_qs, u"outbound"_qs, u"201"_qs, u"480-555-0123"_qs, u"2026-12-15T16:00:00Z"_qs),
                         callJson(u"bad"_qs, u"inbound"_qs, u"4805550123"_qs, u"201"_qs, u"soon"_qs)}));

    const NumberHistory::Loaded loaded =
        await(NumberHistory::load(Who::forNumbers({u"(480) 555-0123"_qs, u"+14805550123"_qs}), f.session.get(), 4));
    // The outgoing call comes first because it started at 16:00, after the incoming one at 15:45.
    QCOMPARE(itemIds(loaded.items), (QStringList{u"call-out"_qs, u"call-in"_qs}));
    QCOMPARE(loaded.items.first().title, u"Outgoing call · 1:15"_qs);
    QCOMPARE(loaded.zone, kPhoenixZone);

    const QList<RecordedRequest> searches = f.server.requestsTo("GET", kSearch);
    // The two spellings passed in share one key, so a single search is sent.
    QCOMPARE(searches.size(), 1);
    QCOMPARE(searches.first().query, u"q=4805550123&page=1&limit=20&sort=-start_time"_qs);
    QCOMPARE(f.server.requestsTo("GET", kOptions).size(), 1);
    QCOMPARE(f.server.requests().at(1).path, kOptions); // the options first
}

void TestNumberHistory::loadsTheCallsOfACoworker()
{
    SessionFixture f;
    f.signIn(u"tok"_qs);
    f.server.route("GET", kOptions, options(u"Not/AZone"_qs));
    // The extension may stand on either side of a call but must match whole: 2010 contains 201 and
    // is left out. The two calls kept have equal times and stay in the server's order.
    f.server.route("GET", kSearch,
                   page({callJson(u"from"_qs, u"local"_qs, u"201"_qs, u"202"_qs),
                         callJson(u"to"_qs, u"inbound"_qs, u"+14805550123"_qs, u"201"_qs),
                         callJson(u"longer"_qs, u"local"_qs, u"2010"_qs, u"202"_qs)}));
    const NumberHistory::Loaded loaded = await(NumberHistory::load(Who::forCoworker(u"201"_qs), f.session.get(), 5));
    QCOMPARE(itemIds(loaded.items), (QStringList{u"call-from"_qs, u"call-to"_qs}));
    QCOMPARE(loaded.zone, QTimeZone::systemTimeZone()); // a zone nobody knows
    QCOMPARE(f.server.requestsTo("GET", kSearch).first().query, u"q=201&page=1&limit=20&sort=-start_time"_qs);
}

void TestNumberHistory::loadGoesOnAfterFailures()
{
    SessionFixture f;
    f.signIn(u"tok"_qs);
    f.server.route("GET", kOptions, StubResponse::json(500, QJsonObject{}));
    // The first search fails outright and the second returns a reply that cannot be read as a
    // page. Each costs only its own calls, so the third number's call still appears.
    f.server.route("GET", kSearch, [](const RecordedRequest &request) {
        if (request.query.startsWith(u"q=4805550001"))
            return StubResponse::json(500, QJsonObject{});
        if (request.query.startsWith(u"q=4805550002"))
            return StubResponse::data(QJsonArray{}); // an envelope is no page
        return page({callJson(u"third"_qs, u"inbound"_qs, u"4805550003"_qs, u"201"_qs)});
    });
    const NumberHistory::Loaded loaded = await(NumberHistory::load(
        Who::forNumbers({u"4805550001"_qs, u"4805550002"_qs, u"4805550003"_qs}), f.session.get(), 4));
    QCOMPARE(itemIds(loaded.items), QStringList{u"call-third"_qs});
    // Without the options reply the zone falls back to the system's, just as it does for an
    // unknown zone name.
    QCOMPARE(loaded.zone, QTimeZone::systemTimeZone());
    // All three keys were searched, so no failure ended the loop early.
    QCOMPARE(f.server.requestsTo("GET", kSearch).size(), 3);
}

void TestNumberHistory::loadSendsNothingWithoutUserOrKey()
{
    SessionFixture f;
    f.session->setRestoring(false);
    // With nobody signed in, the result is empty rather than an error, even for a number that has
    // a key.
    QVERIFY(await(NumberHistory::load(Who::forNumbers({u"4805550123"_qs}), f.session.get(), 4)).items.isEmpty());
    f.signIn(u"tok"_qs);
    // Counted after signing in, so that whatever the sign-in sends is not charged to the load.
    const qsizetype sent = f.server.requests().size();
    // 201 given as a number yields no search key, so even the options are not requested and the
    // zone is the system's.
    const NumberHistory::Loaded loaded = await(NumberHistory::load(Who::forNumbers({u"201"_qs}), f.session.get(), 4));
    QVERIFY(loaded.items.isEmpty());
    QCOMPARE(loaded.zone, QTimeZone::systemTimeZone());
    QCOMPARE(f.server.requests().size(), sent);
    // A null session is accepted and gives no rows, even though a coworker's extension is a usable
    // key.
    QVERIFY(await(NumberHistory::load(Who::forCoworker(u"201"_qs), nullptr, 4)).items.isEmpty());
}

OSTRANE_TEST_MAIN(TestNumberHistory)
#include "tst_NumberHistory.moc"
