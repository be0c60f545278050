/*
 * Calls JumpSearch::results with a typed text, a dialer callback and a list of threads, and
 * compares the rows that come back. Passing {} for the callback or the threads leaves that source
 * out, which isolates the call row and the sections. The helpers make entries and threads with
 * fixed fields, so a difference in a result can be traced to the one field that varies. Rows are
 * compared as text through described(), and ids and actions are checked separately.
 */
#include "shell/jump/JumpSearch.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

namespace {

// The number and detail are the same for each entry made here, so a row whose detail differs from
// "Ext 211" must have taken it from the note.
Dialer::Entry entry(QString key, Dialer::Entry::Kind kind, QString title, std::optional<QString> source = std::nullopt,
                    std::optional<QString> note = std::nullopt)
{
    return Dialer::Entry{.key = std::move(key),
                         .kind = kind,
                         .number = u"211"_qs,
                         .title = std::move(title),
                         .detail = u"Ext 211"_qs,
                         .note = std::move(note),
                         .source = std::move(source)};
}

// The number goes into the participants alone and the name into the names and the title, so a test
// can make a thread match by one and not by the other. The fixed preview is what shows up as the
// row's detail.
JumpThread textThread(QString id, QString name, QString number)
{
    return JumpThread{
        .id = std::move(id), .participants = {number}, .names = {name}, .title = name, .preview = u"You: see you"_qs};
}

/// "kind title detail" of each row, for one compact comparison.
QStringList described(const QList<JumpResult> &rows)
{
    QStringList lines;
    for (const JumpResult &row : rows)
        lines << row.kind + u'|' + row.title + u'|' + row.detail;
    return lines;
}

} // namespace

/// The quick jump's rows for a typed text: the call row, the dialer's matches, the threads and
/// the sections, in that order and at most 8.
class TestJumpSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data();
    void rows();
    void callRowDialsTheTextAsTyped();
    void entriesAskForFourAndWordTheirKind();
    void threadsMatchByNameOrNumberAndStopAtFour();
    void capDropsTheLastRows();
};

void TestJumpSearch::rows_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("only spaces") << u"   "_qs << QStringList{};
    // Two digits are too few for a call row; three are enough.
    QTest::newRow("two digits") << u"12"_qs << QStringList{};
    QTest::newRow("three digits") << u"123"_qs << QStringList{u"Number|Call 123|From this computer"_qs};
    QTest::newRow("formatted number") << u"(555) 123-4567"_qs
                                      << QStringList{u"Number|Call (555) 123-4567|From this computer"_qs};
    // Letters turn into keypad digits: FLOWERS is 3569377, which after 1-800 is shown as 1 (800)
    // 356-9377.
    QTest::newRow("vanity number") << u"1-800-FLOWERS"_qs
                                   << QStringList{u"Number|Call 1 (800) 356-9377|From this computer"_qs};
    QTest::newRow("a word is no number") << u"anna"_qs << QStringList{};
    // The space makes the difference from "anna" above: "Anna B" is read as keypad digits, 2-6-6-2
    // and 2, and gets a call row.
    QTest::newRow("a name with a space is") << u"Anna B"_qs << QStringList{u"Number|Call 26622|From this computer"_qs};
    // A section matches from the start of its title. "s" also occurs inside "Calls" and "Messages"
    // but finds only "Settings", and "phones" is longer than "Phone" and finds nothing.
    QTest::newRow("c") << u"c"_qs << QStringList{u"Section|Calls|Ctrl+2"_qs, u"Section|Contacts|Ctrl+3"_qs};
    QTest::newRow("s") << u"s"_qs << QStringList{u"Section|Settings|Ctrl+,"_qs};
    QTest::newRow("Set, any case") << u"Set"_qs << QStringList{u"Section|Settings|Ctrl+,"_qs};
    QTest::newRow("ph") << u"ph"_qs << QStringList{u"Section|Phone|Ctrl+1"_qs};
    QTest::newRow("phones") << u"phones"_qs << QStringList{};
    QTest::newRow("tab-trimmed") << u"\tteam "_qs << QStringList{u"Section|Team|Ctrl+6"_qs};
}

void TestJumpSearch::rows()
{
    QFETCH(QString, query);
    QFETCH(QStringList, rows);
    QCOMPARE(described(JumpSearch::results(query, {}, {})), rows);
}

void TestJumpSearch::callRowDialsTheTextAsTyped()
{
    const auto rows = JumpSearch::results(u" (555) 123-4567 x12"_qs, {}, {});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.constFirst().id, u"number"_qs);
    // Only the outer space is removed. The action keeps the punctuation and the "x12", so the
    // extension is not split off at this stage.
    QVERIFY(rows.constFirst().action == JumpResult::Action(JumpResult::Dial{u"(555) 123-4567 x12"_qs}));
    const auto section = JumpSearch::results(u"vo"_qs, {}, {});
    QCOMPARE(section.constFirst().id, u"section:Voicemail"_qs);
    QVERIFY(section.constFirst().action == JumpResult::Action(MacShell::Section::voicemail));
}

void TestJumpSearch::entriesAskForFourAndWordTheirKind()
{
    using K = Dialer::Entry::Kind;
    QString asked;
    int limit = 0;
    // Records what the search asks for. It writes to locals by reference, and they are read right
    // after results() returns, so the callback has to run within that call.
    const auto matches = [&](const QString &text, int max) {
        asked = text;
        limit = max;
        return QList<Dialer::Entry>{entry(u"r1"_qs, K::recent, u"Ana"_qs),
                                    entry(u"p1"_qs, K::person, u"Ana Lima"_qs, u"Coworker"_qs),
                                    entry(u"p2"_qs, K::person, u"Ana Ruiz"_qs, u"Mac contacts"_qs, u"Mobile"_qs),
                                    entry(u"g1"_qs, K::group, u"Anaheim desk"_qs)};
    };
    const auto rows = JumpSearch::results(u" ana "_qs, matches, {});
    QCOMPARE(asked, u"ana"_qs);
    QCOMPARE(limit, 4);
    // The source decides the word for a person: "Coworker" stays "Person", while "Mac contacts"
    // becomes "Contact". That entry also has a note, "Mobile", which replaces its detail.
    QCOMPARE(described(rows),
             (QStringList{u"Recent|Ana|Ext 211"_qs, u"Person|Ana Lima|Ext 211"_qs, u"Contact|Ana Ruiz|Mobile"_qs,
                          u"Group|Anaheim desk|Ext 211"_qs}));
    QCOMPARE(rows.at(1).id, u"entry:p1"_qs);
    // The row dials the entry's number, 211, while its id is built from the key.
    QVERIFY(rows.at(1).action == JumpResult::Action(JumpResult::Dial{u"211"_qs}));
}

void TestJumpSearch::threadsMatchByNameOrNumberAndStopAtFour()
{
    // "anna" is 2662 on the keypad: a number holding it matches without the name.
    const QList<JumpThread> threads{textThread(u"t1"_qs, u"Bob"_qs, u"+14805552662"_qs),
                                    textThread(u"t2"_qs, u"Joanna"_qs, u"+14805550000"_qs),
                                    textThread(u"t3"_qs, u"Carl"_qs, u"+14805550001"_qs)};
    // Case is ignored and the name may match in the middle, as in "Joanna". The rows keep the
    // order of the threads passed in, and "Carl" matches neither by name nor by number.
    const auto rows = JumpSearch::results(u"ANNA"_qs, {}, threads);
    QCOMPARE(described(rows), (QStringList{u"Thread|Bob|You: see you"_qs, u"Thread|Joanna|You: see you"_qs}));
    QVERIFY(rows.constFirst().action == JumpResult::Action(JumpResult::Thread{u"t1"_qs}));

    QList<JumpThread> five;
    for (int i = 1; i <= 5; ++i)
        five << textThread(u"t"_qs + QString::number(i), u"Dana "_qs + QString::number(i),
                           u"+1480555000"_qs + QString::number(i));
    // All five names match, and the first four are kept in their given order, so "t5" is the one
    // dropped.
    const auto capped = JumpSearch::results(u"dana"_qs, {}, five);
    QCOMPARE(capped.size(), 4);
    QCOMPARE(capped.constLast().id, u"thread:t4"_qs);
}

void TestJumpSearch::capDropsTheLastRows()
{
    // A number with 4 matches and 4 threads: 9 rows before the cap, the fourth thread goes.
    const auto matches = [](const QString &, int max) {
        // Returns as many entries as it is asked for, so the count of 9 holds only while the
        // search asks for four.
        QList<Dialer::Entry> found;
        for (int i = 0; i < max; ++i)
            found << entry(u"e"_qs + QString::number(i), Dialer::Entry::Kind::recent, u"Caller"_qs);
        return found;
    };
    QList<JumpThread> threads;
    for (int i = 1; i <= 4; ++i)
        threads << textThread(u"t"_qs + QString::number(i), u"Dana"_qs, u"+1480555012"_qs + QString::number(i));
    // "555012" is found in the numbers +14805550121 to +14805550124. The threads match by digits
    // alone, since their name is "Dana", and the same text also gives the call row.
    const auto rows = JumpSearch::results(u"555012"_qs, matches, threads);
    QCOMPARE(rows.size(), 8);
    QCOMPARE(rows.constFirst().id, u"number"_qs);
    QCOMPARE(rows.constLast().id, u"thread:t3"_qs);
}

OSTRANE_TEST_MAIN(TestJumpSearch)
#include "tst_JumpSearch.moc"
