/*
 * Checks which entries a typed text offers, in what order, and which part of each is marked. The
 * data rows run against fixed pools of people, recent calls and one ring group, and readMatches
 * turns each result into a short string, so a single comparison covers key, order and mark.
 * Several entries share a number on purpose: an entry is left out when an earlier match already
 * has its number. The other two tests call numberMark and digitSpan on their own, with the same
 * way of writing positions.
 */
#include "dialer/match/MatchList.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
using Dialer::Entry;
using Dialer::Mark;

namespace {

// Title and name are the same here, so a mark on the title is also a mark on the name.
Entry namedRow(const QString &key, const QString &name, const QString &number, const QString &detail,
               Entry::Kind kind = Entry::Kind::person)
{
    return Entry{.key = key, .kind = kind, .number = number, .name = name, .title = name, .detail = detail};
}

/// key:place:start-end of each match, "-" for no mark.
QStringList readMatches(const QList<Entry> &matches)
{
    QStringList out;
    for (const Entry &entry : matches) {
        QString mark = u"-"_qs;
        if (entry.mark) {
            // The end is exclusive: t:0-3 on Ann Lee covers the letters 0, 1 and 2.
            mark = (entry.mark->place == Mark::Place::title ? u"t"_qs : u"d"_qs) + u':'
                + QString::number(entry.mark->start) + u'-' + QString::number(entry.mark->end);
        }
        out << entry.key + u' ' + mark;
    }
    return out;
}

// Joanne, Mary-Ann and Zoë Ånn are there to be passed over for "ann": it stands inside a word,
// after a hyphen, or with an accent that the typed text lacks.
QList<Entry> matchPool()
{
    return {namedRow(u"ann"_qs, u"Ann Lee"_qs, u"204"_qs, u"Ext 204"_qs),
            namedRow(u"lee"_qs, u"Lee Ann"_qs, u"205"_qs, u"Ext 205"_qs),
            namedRow(u"joanne"_qs, u"Joanne"_qs, u"206"_qs, u"Ext 206"_qs),
            namedRow(u"mary"_qs, u"Mary-Ann"_qs, u"207"_qs, u"Ext 207"_qs),
            namedRow(u"obrien"_qs, u"O'Brien"_qs, u"208"_qs, u"Ext 208"_qs),
            namedRow(u"zoe"_qs, u"Zoë Ånn"_qs, u"209"_qs, u"Ext 209"_qs),
            namedRow(u"ng"_qs, u"Zoe\u0308 Ng"_qs, u"210"_qs, u"Ext 210"_qs),
            namedRow(u"contact"_qs, u"Cy Shared"_qs, u"4805550123"_qs, u"(480) 555-0123"_qs)};
}

// The first row repeats 204 from the people, and the second repeats the contact's number with +1
// in front. The last has neither name nor detail, so its number can be marked only in the title.
QList<Entry> recentPool()
{
    return {namedRow(u"recent:ann"_qs, u"Ann Lee"_qs, u"204"_qs, u"Ext 204"_qs, Entry::Kind::recent),
            Entry{.key = u"recent:0123"_qs,
                  .kind = Entry::Kind::recent,
                  .number = u"+14805550123"_qs,
                  .name = u"Ann Recent"_qs,
                  .title = u"Ann Recent"_qs,
                  .detail = u"(480) 555-0123"_qs},
            Entry{.key = u"recent:0266"_qs,
                  .kind = Entry::Kind::recent,
                  .number = u"+14805550266"_qs,
                  .title = u"(480) 555-0266"_qs}};
}

} // namespace

/// What the typed text offers, and where each offer is marked.
class TestMatchList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matches_data();
    void matches();
    void numberMarks_data();
    void numberMarks();
    void digitSpans_data();
    void digitSpans();
};

void TestMatchList::matches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");

    // The largest int stands for no limit.
    const int all = std::numeric_limits<int>::max();
    QTest::newRow("nothing typed") << u""_qs << all << QStringList{};
    // A lone star offers the codes in table order until the limit of six, so *11, which follows
    // *123, is cut off.
    QTest::newRow("star alone, limit 6") << u"*"_qs << 6
                                         << QStringList{u"code:*72 d:10-11"_qs, u"code:*73 d:10-11"_qs,
                                                        u"code:*77 d:10-11"_qs, u"code:*78 d:10-11"_qs,
                                                        u"code:*79 d:10-11"_qs, u"code:*123 d:10-11"_qs};
    QTest::newRow("*7") << u"*7"_qs << all
                        << QStringList{u"code:*72 d:10-12"_qs, u"code:*73 d:10-12"_qs, u"code:*77 d:10-12"_qs,
                                       u"code:*78 d:10-12"_qs, u"code:*79 d:10-12"_qs};
    QTest::newRow("*1 in table order") << u"*1"_qs << all
                                       << QStringList{u"code:*123 d:10-12"_qs, u"code:*11 d:10-12"_qs};
    QTest::newRow("*1234") << u"*1234"_qs << all << QStringList{};
    QTest::newRow("#") << u"#"_qs << all << QStringList{};
    QTest::newRow("#31#") << u"#31#"_qs << all << QStringList{};
    // The recent Ann Lee is dropped because the person with 204 is already listed, while Ann
    // Recent stays because no earlier match has that number.
    QTest::newRow("word starts only") << u"ann"_qs << all
                                      << QStringList{u"ann t:0-3"_qs, u"lee t:4-7"_qs, u"recent:0123 t:0-3"_qs};
    QTest::newRow("apostrophe keeps one word") << u"o"_qs << all << QStringList{u"obrien t:0-1"_qs};
    QTest::newRow("no word inside a word") << u"brien"_qs << all << QStringList{};
    // On a keypad 266 spells "ann", so the name matches come first. The last row holds the digits
    // themselves: in (480) 555-0266 they stand at 11 to 14.
    QTest::newRow("keypad spells a name and numbers hold it")
        << u"266"_qs << all
        << QStringList{u"ann t:0-3"_qs, u"lee t:4-7"_qs, u"recent:0123 t:0-3"_qs, u"recent:0266 t:11-14"_qs};
    // Ann Lee is in the pool, yet nothing is found: text with a space is not looked up as a name.
    QTest::newRow("a space makes it digits") << u"ann lee"_qs << all << QStringList{};
    QTest::newRow("exact number first") << u"204"_qs << all << QStringList{u"ann d:4-7"_qs};
    // The contact matches from its first digit, and the recent 0266 does once its leading 1 is
    // skipped. The recent 0123 is the contact's number again and is left out.
    QTest::newRow("national prefix") << u"4805"_qs << all << QStringList{u"contact d:1-7"_qs, u"recent:0266 t:1-7"_qs};
    // The contact's number has no 1 to match, so this time the recent 0123 is not a duplicate and
    // appears. The mark is still 1-7, since the typed 1 is not in the displayed text.
    QTest::newRow("prefix typed with its 1")
        << u"14805"_qs << all << QStringList{u"recent:0123 d:1-7"_qs, u"recent:0266 t:1-7"_qs};
    QTest::newRow("digits inside the number") << u"55501"_qs << all << QStringList{u"contact d:6-12"_qs};
    // 12 does occur inside 4805550123, but two digits count only at the start of a number.
    QTest::newRow("two digits need a prefix") << u"12"_qs << all << QStringList{};
    QTest::newRow("limit cuts") << u"ann"_qs << 1 << QStringList{u"ann t:0-3"_qs};
    // The combining accent is not counted by itself: Zoë takes places 0 to 2 and the space 3, so
    // Ng is 4-6. Counting UTF-16 units would give 5-7.
    QTest::newRow("an accent is part of its letter") << u"ng"_qs << all << QStringList{u"ng t:4-6"_qs};
}

void TestMatchList::matches()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QStringList, expected);
    // Annex begins with "ann" but has the number 205, which Lee Ann already holds, so the group
    // never shows up in the results.
    const QList<Entry> groups{namedRow(u"group:600"_qs, u"Annex"_qs, u"205"_qs, u"Ring group 205"_qs)};
    QCOMPARE(readMatches(Dialer::matchEntries(text, matchPool(), recentPool(), groups, limit)), expected);
}

void TestMatchList::numberMarks_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    QTest::newRow("national prefix") << u"+14805550123"_qs << u"(480) 555-0123"_qs << u"4805"_qs << u"d:1-7"_qs;
    QTest::newRow("typed 1") << u"+14805550123"_qs << u"(480) 555-0123"_qs << u"14805"_qs << u"d:1-7"_qs;
    QTest::newRow("inside") << u"+14805550123"_qs << u"(480) 555-0123"_qs << u"55501"_qs << u"d:6-12"_qs;
    // The typed 1 may be skipped only if the number itself begins with one, so there is no mark
    // here.
    QTest::newRow("no leading 1 to drop") << u"4805550123"_qs << u"(480) 555-0123"_qs << u"14805"_qs << u"-"_qs;
    QTest::newRow("title without detail") << u"204"_qs << u""_qs << u"20"_qs << u"t:4-6"_qs;
    // Once there is a detail, only the detail is searched; the title Ext 204 holds the digits but
    // is not used instead.
    QTest::newRow("detail without the digits") << u"204"_qs << u"Front desk"_qs << u"20"_qs << u"-"_qs;
}

void TestMatchList::numberMarks()
{
    QFETCH(QString, number);
    QFETCH(QString, detail);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    const Entry entry{.number = number, .title = u"Ext 204"_qs, .detail = detail};
    const std::optional<Mark> mark = Dialer::numberMark(entry, query);
    Entry marked = entry;
    marked.key = u"k"_qs;
    marked.mark = mark;
    // Cuts off the key k and the space after it, leaving only the mark to compare.
    QCOMPARE(readMatches({marked}).constFirst().section(u' ', 1), expected);
}

void TestMatchList::digitSpans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    // Positions count digits, not characters. Digit 2 is the 0 at place 3, and the third digit
    // from there is the 5 at place 7, so the span is 3-8 with the bracket and space inside it.
    QTest::newRow("brackets inside") << u"(480) 555-0123"_qs << 2 << 3 << u"3-8"_qs;
    QTest::newRow("no count") << u"480"_qs << 0 << 0 << u"-"_qs;
    // Only one digit is left from digit 2 on, so asking for two gives no span, not a shorter one.
    QTest::newRow("runs out") << u"480"_qs << 2 << 2 << u"-"_qs;
    QTest::newRow("accents before") << u"Zoe\u0308 204"_qs << 0 << 3 << u"4-7"_qs;
}

void TestMatchList::digitSpans()
{
    QFETCH(QString, text);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(QString, expected);
    const auto span = Dialer::digitSpan(text, first, count);
    QCOMPARE(span ? QString::number(span->first) + u'-' + QString::number(span->second) : u"-"_qs, expected);
}

OSTRANE_TEST_MAIN(TestMatchList)
#include "tst_MatchList.moc"
