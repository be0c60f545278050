/*
 * Checks how directory records, ring groups, device contacts and calls become dialer rows, and how
 * a row becomes a CallParty. Small builders make the records, and each test hands them to
 * functions of the Dialer namespace and compares the rows in order. The merge test chains the
 * steps: people rows and waiting callers are built first, then go into recentEntries with the
 * history and the dialed calls. The tests share no changing state and can run in any order.
 */
#include "dialer/entries/ContactEntries.h"
#include "dialer/entries/DialerEntries.h"
#include "dialer/entries/EntryParty.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <QTimeZone>

using namespace ostrane;
using Dialer::Entry;

namespace {

// A fixed UTC moment that call times are counted from, so row order follows the minutes given and
// not the computer's clock.
const QDateTime entriesBase(QDate(2026, 3, 4), QTime(12, 0), QTimeZone::utc());

DirectoryEntry coworker(const QString &number, const QString &name, bool dnd = false, bool forwarding = false)
{
    return DirectoryEntry{.id = number, .number = number, .display_name = name, .dnd = dnd, .forwarding = forwarding};
}

// The id joins number and minute, so 204 at minute 2 becomes 204@2 and two calls of one number
// need different minutes to stay distinct.
RecentCall historyCall(const QString &number, const QString &name, int minutes, bool outgoing = false,
                       bool missed = false)
{
    RecentCall call;
    call.number = number;
    call.name = name;
    call.outgoing = outgoing;
    call.missed = missed;
    call.direction = outgoing ? u"outbound"_qs : u"inbound"_qs;
    call.at = entriesBase.addSecs(qint64{minutes} * 60);
    call.id = number + u'@' + QString::number(minutes);
    return call;
}

QStringList titlesOf(const QList<Entry> &entries)
{
    QStringList titles;
    for (const Entry &entry : entries)
        titles << entry.title;
    return titles;
}

} // namespace

/// Directory records, ring groups and calls turned into dialer rows.
class TestDialerEntries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void people();
    void groups();
    void recentRow_data();
    void recentRow();
    void recentRowsMergeAndCount();
    void partyOfAnEntry_data();
    void partyOfAnEntry();
    void addressBookRows();
};

// Five records give three rows: 207 equals the second argument, the own number, and the last
// record has no number to call. The rest are sorted by title, and the spaces around zoe Park are
// trimmed.
void TestDialerEntries::people()
{
    const QList<Entry> people = Dialer::peopleEntries(
        {coworker(u"204"_qs, u"Extension 204"_qs), coworker(u"205"_qs, u"  zoe Park "_qs, false, true),
         coworker(u"206"_qs, u"Ann Lee"_qs, true, true), coworker(u"207"_qs, u"Own Line"_qs),
         DirectoryEntry{.id = u"x"_qs, .number = std::nullopt, .display_name = u"No Number"_qs}},
        u"207"_qs);
    QCOMPARE(titlesOf(people), (QStringList{u"Ann Lee"_qs, u"Ext 204"_qs, u"zoe Park"_qs}));
    QCOMPARE(people[0].note, u"Do not disturb"_qs);
    QCOMPARE(people[0].detail, u"Ext 206"_qs);
    QCOMPARE(people[0].key, u"person:206"_qs);
    // Extension 204 only restates the number, so it does not count as a name: the title becomes
    // Ext 204, and a detail would repeat it.
    QVERIFY(people[1].name.isEmpty() && people[1].detail.isEmpty());
    QCOMPARE(people[2].name, u"zoe Park"_qs);
    QCOMPARE(people[2].note, u"Forwarding calls"_qs);
}

// A group with a missing or empty number gives no row. Sorting ignores case, since sales comes
// before Support although a capital S has the lower character code.
void TestDialerEntries::groups()
{
    const QList<Entry> groups = Dialer::groupEntries(
        {{u"600"_qs, u"Support"_qs}, {std::nullopt, u"Nowhere"_qs}, {u""_qs, u"Empty"_qs}, {u"601"_qs, u"sales"_qs}});
    QCOMPARE(titlesOf(groups), (QStringList{u"sales"_qs, u"Support"_qs}));
    QCOMPARE(groups[0].detail, u"Ring group 601"_qs);
    QCOMPARE(groups[0].key, u"group:601"_qs);
    QCOMPARE(groups[0].kind, Entry::Kind::group);
}

void TestDialerEntries::recentRow_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("voicemail");
    // Empty when no row: the row's number, title, detail and name.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("911") << u"911"_qs << u""_qs << false << QStringList{};
    QTest::newRow("988") << u" 988 "_qs << u"Line"_qs << false << QStringList{};
    // The same number without the flag gives a row further down, so the voicemail flag is what
    // drops it.
    QTest::newRow("voicemail box") << u"+14805550123"_qs << u""_qs << true << QStringList{};
    QTest::newRow("anonymous") << u"anonymous"_qs << u"Ann"_qs << false << QStringList{};
    QTest::newRow("national") << u"(480) 555-0123"_qs << u"Ann Lee"_qs << false
                              << QStringList{u"+14805550123"_qs, u"Ann Lee"_qs, u"(480) 555-0123"_qs, u"Ann Lee"_qs};
    // A +44 number loses its spaces but is not regrouped for display. With no name it serves as
    // both number and title, and the detail stays empty.
    QTest::newRow("international") << u"+44 20 7946 0958"_qs << u""_qs << false
                                   << QStringList{u"+442079460958"_qs, u"+442079460958"_qs, u""_qs, u""_qs};
    QTest::newRow("extension") << u"204"_qs << u"204"_qs << false
                               << QStringList{u"204"_qs, u"Ext 204"_qs, u""_qs, u""_qs};
    QTest::newRow("unknown") << u"4805550123"_qs << u"Unknown"_qs << false
                             << QStringList{u"+14805550123"_qs, u"(480) 555-0123"_qs, u""_qs, u""_qs};
    QTest::newRow("name repeats the number") << u"4805550123"_qs << u"4805550123"_qs << false
                                             << QStringList{u"+14805550123"_qs, u"(480) 555-0123"_qs, u""_qs, u""_qs};
}

void TestDialerEntries::recentRow()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(bool, voicemail);
    QFETCH(QStringList, expected);
    RecentCall call = historyCall(number, name, 1);
    call.voicemailBox = voicemail;
    const std::optional<Entry> entry = Dialer::recentEntry(call, {});
    // An empty list stands for no row; returning here keeps the lines below from reading an empty
    // optional.
    if (expected.isEmpty()) {
        QVERIFY(!entry);
        return;
    }
    QVERIFY(entry);
    QCOMPARE((QStringList{entry->number, entry->title, entry->detail, entry->name}), expected);
    QCOMPARE(entry->kind, Entry::Kind::recent);
    QVERIFY(entry->call && entry->call->at == call.at && entry->call->waiting == 0);
}

// History holds Ann twice in two spellings of one number, so her calls share a row. Rows run
// newest first: the call dialed at minute 10, Ann at minute 5, Bo Ray at minute 2.
void TestDialerEntries::recentRowsMergeAndCount()
{
    const QList<Entry> people = Dialer::peopleEntries({coworker(u"204"_qs, u"Bo Ray"_qs, true)}, std::nullopt);
    const QString ann = u"+14805550123"_qs;
    const QList<RecentCall> calls{
        historyCall(ann, u"Ann"_qs, 5, false, true), historyCall(u"+1 480 555 0123"_qs, u"Ann"_qs, 4, false, true),
        historyCall(u"4805550199"_qs, u""_qs, 3, false, true), historyCall(u"204"_qs, u"Bo Ray"_qs, 2, true),
        historyCall(u"911"_qs, u""_qs, 9, true)};
    // Taken from history alone, so both Ann and 4805550199 are still waiting here; the dialed
    // calls come in at recentEntries.
    const QList<WaitingCaller> waiting = waitingCallers(calls, {});
    QCOMPARE(waiting.size(), 2);
    // A call back to the second caller a moment ago, and a dialled 911 that never shows.
    const QList<Dialer::DialedCall> dialed{
        Dialer::DialedCall{.number = u"911"_qs, .name = {}, .at = entriesBase.addSecs(qint64{20} * 60)},
        Dialer::DialedCall{.number = u"4805550199"_qs, .name = {}, .at = entriesBase.addSecs(qint64{10} * 60)}};
    const QList<Entry> rows = Dialer::recentEntries(calls, waiting, dialed, people);
    QCOMPARE(titlesOf(rows), (QStringList{u"(480) 555-0199"_qs, u"Ann"_qs, u"Bo Ray"_qs}));
    // The missed call at minute 3 gives way to the one dialed at minute 10, which turns the row
    // outbound and clears its waiting count.
    QCOMPARE(rows[0].call->direction, u"outbound"_qs);
    QCOMPARE(rows[0].call->waiting, 0);
    QCOMPARE(rows[1].call->waiting, 2);
    QCOMPARE(rows[2].note, u"Do not disturb"_qs);
    QCOMPARE(Dialer::firstOutgoingEntry(rows)->number, u"4805550199"_qs);
    QVERIFY(!Dialer::firstOutgoingEntry(rows.mid(1, 1)));

    // Equal times: the dialed call beats the history call of the same moment.
    const QList<Entry> same = Dialer::recentEntries(
        {historyCall(u"205"_qs, u"Cy"_qs, 1)}, {},
        {Dialer::DialedCall{.number = u"205"_qs, .name = u"Cy Dialed"_qs, .at = entriesBase.addSecs(60)}}, {});
    QCOMPARE(titlesOf(same), QStringList{u"Cy Dialed"_qs});
    // 205 is an extension, so the dialed call is local; the ten-digit number above was outbound.
    QCOMPARE(same[0].call->direction, u"local"_qs);
}

void TestDialerEntries::partyOfAnEntry_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<CallParty>("party");
    // A code puts its number first and its title second; the detail would only repeat the number
    // and is left out.
    QTest::newRow("star code") << Entry{.key = u"code:*73"_qs,
                                        .kind = Entry::Kind::code,
                                        .number = u"*73"_qs,
                                        .title = u"Stop forwarding"_qs,
                                        .detail = u"Star code *73"_qs}
                               << CallParty{u"*73"_qs, u"Stop forwarding"_qs, std::nullopt};
    QTest::newRow("named") << Entry{.kind = Entry::Kind::person,
                                    .number = u"204"_qs,
                                    .name = u"Ann"_qs,
                                    .title = u"Ann"_qs,
                                    .detail = u"Ext 204"_qs,
                                    .note = u"Do not disturb"_qs}
                           << CallParty{u"Ann"_qs, u"Ext 204"_qs, u"Do not disturb"_qs};
    QTest::newRow("named without detail")
        << Entry{.kind = Entry::Kind::recent, .number = u"204"_qs, .name = u"Ann"_qs, .title = u"Ann"_qs}
        << CallParty{u"Ann"_qs, std::nullopt, std::nullopt};
    // Without a name the title leads, not the raw number, and the note is dropped even when set.
    QTest::newRow("no name") << Entry{.kind = Entry::Kind::recent,
                                      .number = u"+14805550123"_qs,
                                      .title = u"(480) 555-0123"_qs,
                                      .note = u"ignored"_qs}
                             << CallParty{u"(480) 555-0123"_qs, std::nullopt, std::nullopt};
}

void TestDialerEntries::partyOfAnEntry()
{
    QFETCH(Entry, entry);
    QFETCH(CallParty, party);
    QCOMPARE(Dialer::partyForEntry(entry), party);
}

// One person gives a row for each number that can be dialled: of the three texts, call me has no
// digits and is skipped. The key joins the normalised number and the name, so the rows of one
// person stay distinct.
void TestDialerEntries::addressBookRows()
{
    const QList<Entry> rows = Dialer::deviceContactEntries(
        {Dialer::DevicePerson{u"p1"_qs, u"Ann Lee"_qs, {u"(480) 555-0123"_qs, u"call me"_qs, u"+44 20 7946 0958"_qs}}});
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].key, u"device:+14805550123:Ann Lee"_qs);
    QCOMPARE(rows[0].detail, u"(480) 555-0123"_qs);
    QCOMPARE(rows[0].source, u"On this computer"_qs);
    QCOMPARE(rows[1].number, u"+442079460958"_qs);
}

OSTRANE_TEST_MAIN(TestDialerEntries)
#include "tst_DialerEntries.moc"
