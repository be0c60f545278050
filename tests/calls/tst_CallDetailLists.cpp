/*
 * Runs two item models through changes and counts the signals they send, so a rebuilt list fails
 * even when it ends with the right rows. The notes test drives a CallNotesSection against stub
 * routes sharing one array: a post or delete edits the array, and the next read answers with it.
 * The lines test needs no server: it gives a DetailLinesModel one list, then another. Both hold a
 * persistent index taken before the change, to show what became of that very row.
 */
#include "calls/detail/CallNotesSection.h"
#include "calls/detail/DetailLinesModel.h"
#include "support/Await.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

QJsonObject noteJson(const QString &id, const QString &body)
{
    return {{u"id"_qs, id},
            {u"body"_qs, body},
            {u"author_name"_qs, u"Ann"_qs},
            {u"created_at"_qs, u"2030-01-01T13:00:00Z"_qs},
            {u"can_delete"_qs, true}};
}

QList<DetailLine> linesOf(const QStringList &lines)
{
    // "id=words": a line and what it says.
    QList<DetailLine> made;
    // Only the first "=" splits, so a value may hold more of them. The label doubles as the id:
    // "Talk time=None" and "Talk time=4m 12s" are one line with two values.
    for (const QString &line : lines)
        made << DetailLine{.id = line.section(u'=', 0, 0),
                           .label = line.section(u'=', 0, 0),
                           .before = line.section(u'=', 1),
                           .strong = {},
                           .after = {},
                           .mark = {},
                           .phaseWords = {}};
    return made;
}

} // namespace

/// The lists of a call's detail pane change their rows in place, never all at once: the notes
/// as the server lists them again after an add or a delete, the call's lines as they change.
class TestCallDetailLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notesAreReadAgainInPlace();
    void linesChangeInPlace_data();
    void linesChangeInPlace();
};

void TestCallDetailLists::notesAreReadAgainInPlace()
{
    SessionFixture fixture;
    fixture.signIn(u"tok"_qs);
    // The handlers hold this array by reference, so each GET answers with the list as the last
    // POST or DELETE left it.
    QJsonArray listed{noteJson(u"n1"_qs, u"Wants a quote by Friday"_qs)};
    const QString notesPath = u"call-history/c3/notes"_qs;
    fixture.server.replaceRoute("GET", notesPath,
                                [&listed](const RecordedRequest &) { return StubResponse::data(listed); });
    fixture.server.replaceRoute("POST", notesPath, [&listed](const RecordedRequest &request) {
        // The body comes from the request, so the text later found in row 0 has made the whole
        // trip to the server and back.
        const QJsonObject added = noteJson(u"n2"_qs, QJsonDocument::fromJson(request.body)[u"body"_qs].toString());
        // Put first, because the test expects the new note in row 0 and n1 pushed to row 1.
        listed.prepend(added);
        return StubResponse::data(added);
    });
    fixture.server.replaceRoute("DELETE", u"call-notes/n1"_qs, [&listed](const RecordedRequest &) {
        // n1 is the last entry here, as n2 was put in front of it; the route does not look the id
        // up.
        listed.removeLast();
        return StubResponse::json(204, QJsonValue());
    });
    CallNotesSection notes;
    // Checks the model's signals and indexes at each change and reports a breach as a test
    // failure. It is attached before the session is set, so the first load is checked too.
    QAbstractItemModelTester tester(&notes, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&notes, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy inserted(&notes, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&notes, &QAbstractItemModel::rowsRemoved);
    QSignalSpy counts(&notes, &CallNotesSection::countChanged);
    notes.setSession(fixture.session.get());
    notes.setCallId(u"c3"_qs);
    // The first list comes by a request, so this keeps the event loop running until the row is
    // there.
    QTRY_COMPARE(notes.count(), 1);
    // A persistent index follows its row through inserts and removals, but a model reset would
    // make it invalid.
    const QPersistentModelIndex first = notes.index(0);

    // A note added: the list read again is one row inserted on top; the first note's row stays.
    await(notes.addNote(u"Call back at four"_qs));
    // Compared at once, without a retry: addNote must not finish before the list has been read
    // again and the rows are in place.
    QCOMPARE(notes.count(), 2);
    // One insertion from the first load and one from the added note.
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(notes.index(0).data(CallNotesSection::BodyRole).toString(), u"Call back at four"_qs);
    QCOMPARE(first.row(), 1);
    QCOMPARE(first.data(CallNotesSection::IdRole).toString(), u"n1"_qs);

    // The same list read again changes nothing; a note deleted is one row removed.
    await(notes.loadNotes());
    // The count has gone 0 to 1 to 2; the repeated read adds no signal. The delete below makes the
    // third.
    QCOMPARE(counts.size(), 2);
    await(notes.deleteNote(u"n1"_qs));
    QCOMPARE(fixture.server.requestsTo("DELETE", u"call-notes/n1"_qs).size(), 1);
    QCOMPARE(notes.count(), 1);
    QCOMPARE(removed.size(), 1);
    // An invalid index shows that n1's own row was removed, not overwritten with n2's words.
    QVERIFY(!first.isValid());
    QCOMPARE(counts.size(), 3);
    QVERIFY(resets.isEmpty());
}

void TestCallDetailLists::linesChangeInPlace_data()
{
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QList<int>>("changedRows");
    // linesChangeInPlace writes out these three lines again as its starting list. Keep the two
    // alike, or the expected counts describe another change.
    const QStringList before{u"Route=Rang the front desk"_qs, u"From=(480) 555-0123"_qs, u"Talk time=None"_qs};
    QTest::newRow("the same") << before << 0 << 0 << QList<int>{};
    QTest::newRow("one value") << QStringList{before.at(0), before.at(1), u"Talk time=4m 12s"_qs} << 0 << 0
                               << QList<int>{2};
    // The new line takes row 2 and "Talk time" moves from 2 to 3; being moved along must not count
    // as a changed row.
    QTest::newRow("a line added") << QStringList{before.at(0), before.at(1), u"To=(480) 555-0100"_qs, before.at(2)} << 1
                                  << 0 << QList<int>{};
    QTest::newRow("a line gone") << QStringList{before.at(1), before.at(2)} << 0 << 1 << QList<int>{};
}

void TestCallDetailLists::linesChangeInPlace()
{
    QFETCH(QStringList, after);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(QList<int>, changedRows);
    DetailLinesModel lines;
    QAbstractItemModelTester tester(&lines, QAbstractItemModelTester::FailureReportingMode::QtTest);
    lines.setRows(linesOf({u"Route=Rang the front desk"_qs, u"From=(480) 555-0123"_qs, u"Talk time=None"_qs}));
    const QPersistentModelIndex from = lines.index(1);
    // The spies start after the first setRows, so they count only what the second one does.
    QSignalSpy resets(&lines, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy insertions(&lines, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&lines, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&lines, &QAbstractItemModel::dataChanged);

    lines.setRows(linesOf(after));
    QVERIFY(resets.isEmpty());
    QCOMPARE(insertions.size(), inserted);
    QCOMPARE(removals.size(), removed);
    QList<int> changed;
    // Each signal gives its top row, so {2} means a single dataChanged, starting at row 2.
    for (const QList<QVariant> &change : changes)
        changed << change.at(0).toModelIndex().row();
    QCOMPARE(changed, changedRows);
    // Joins label and value back into the "id=words" form that linesOf took apart, so the rows
    // compare directly with `after`.
    QStringList shown;
    for (int row = 0; row < lines.rowCount(); ++row)
        shown << lines.index(row).data(DetailLinesModel::LabelRole).toString() + u'='
                + lines.index(row).data(DetailLinesModel::BeforeRole).toString();
    QCOMPARE(shown, after);
    // The "From" line stayed in every case: its row is the one that was on show.
    QCOMPARE(from.data(DetailLinesModel::LabelRole).toString(), u"From"_qs);
}

OSTRANE_TEST_MAIN(TestCallDetailLists)
#include "tst_CallDetailLists.moc"
