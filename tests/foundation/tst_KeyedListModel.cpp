/*
 * Checks how a keyed list model turns its old rows into new ones while views stay attached.
 * WordsModel hands its rows to replaceRows, and the tests judge the result from outside. Qt Test
 * runs a _data slot first, then the slot of the same name once for each row of that table. A test
 * fills the model with the old rows, attaches spies or handlers, sets the new rows, and compares
 * rows and signals. That order matters: a listener attached before the first fill would count its
 * signals too.
 */
#include "foundation/models/KeyedListModel.h"
#include "support/TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace ostrane;

namespace {

/// The smallest keyed model: rows written "id=text".
class WordsModel : public KeyedListModel
{
    Q_OBJECT

public:
    enum Roles { IdRole = Qt::UserRole, TextRole };

    // The defaulted comparison covers both members, so a row with a known id and a new text is
    // unequal to the old one.
    struct Row {
        QString id;
        QString text;
        bool operator==(const Row &) const = default;
    };

    // A flat list has no children, so a valid parent must give 0. Returning the row count there
    // would make each row look like a tree node with children of its own.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Turns away invalid indexes, those of another model and rows past the end before at() is
        // reached, since at() needs a row inside the list.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        if (role == IdRole)
            return m_rows.at(index.row()).id;
        // Both branches have to be QVariant for the conditional to have one type. A role other
        // than these two, such as Qt::DisplayRole, gets an empty value.
        return role == TextRole ? QVariant(m_rows.at(index.row()).text) : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override { return {{IdRole, "rowId"}, {TextRole, "text"}}; }

    // Splits at the first equals sign: "a=1" gives id "a" and text "1", and "a=1=2" would give the
    // text "1=2". The new list is complete before replaceRows sees it, and the tests expect m_rows
    // to hold it on return.
    void set(const QStringList &written)
    {
        QList<Row> rows;
        for (const QString &row : written)
            rows.append({row.section(u'=', 0, 0), row.section(u'=', 1)});
        replaceRows(m_rows, rows);
    }
    // The reverse of set(). It reads m_rows directly and not through data(), so it gives the
    // stored rows whatever was signalled.
    QStringList written() const
    {
        QStringList rows;
        for (const Row &row : m_rows)
            rows.append(row.id + u'=' + row.text);
        return rows;
    }

private:
    QList<Row> m_rows;
};

} // namespace

/// Rows replaced in place: kept rows stay the same rows, changes name only what changed.
class TestKeyedListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacesInPlace_data();
    void replacesInPlace();
    void runsGoAsOneSignal_data();
    void runsGoAsOneSignal();
    void signalsReplayToTheNewRows_data();
    void signalsReplayToTheNewRows();
};

// An id that is new to the list counts as an insertion, not a change: in "one goes, one comes" d=4
// arrives and the changed column stays empty. Changed ids are written in alphabetical order
// because the test sorts what it collected.
void TestKeyedListModel::replacesInPlace_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("changed"); // ids whose text was announced as changed

    // Without SkipEmptyParts an empty text would split into one empty row instead of no rows.
    // Blanks separate the rows, so a text in these tables cannot contain one.
    const auto rows = [](const char *written) { return QString::fromUtf8(written).split(u' ', Qt::SkipEmptyParts); };
    QTest::newRow("first rows") << rows("") << rows("a=1 b=2") << rows("");
    QTest::newRow("nothing changes") << rows("a=1 b=2") << rows("a=1 b=2") << rows("");
    QTest::newRow("one text changes") << rows("a=1 b=2 c=3") << rows("a=1 b=9 c=3") << rows("b");
    QTest::newRow("one goes, one comes") << rows("a=1 b=2 c=3") << rows("a=1 d=4 c=3") << rows("");
    QTest::newRow("last to first") << rows("a=1 b=2 c=3") << rows("c=3 a=1 b=2") << rows("");
    // Row a both moves and changes, so the move alone is not enough: its new text must be
    // announced as well.
    QTest::newRow("first to last, changed") << rows("a=1 b=2 c=3") << rows("b=2 c=3 a=9") << rows("a");
    QTest::newRow("moved up between kept ends")
        << rows("a=1 b=2 c=3 d=4 e=5") << rows("a=1 d=7 b=2 c=3 e=5") << rows("d");
    // The unchanged b stands between the two changed rows. The test accepts only ranges of one
    // row, and changed neighbours could be announced together as one range.
    QTest::newRow("reversed and changed") << rows("a=1 b=2 c=3") << rows("c=8 b=2 a=7") << rows("a c");
    QTest::newRow("all go") << rows("a=1 b=2") << rows("") << rows("");
    QTest::newRow("all new") << rows("a=1 b=2") << rows("c=3 d=4") << rows("");
}

void TestKeyedListModel::replacesInPlace()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, changed);

    WordsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.set(before);
    QCOMPARE(model.written(), before);

    // A persistent index follows its row through inserts, removals and moves, and turns invalid
    // once the row is removed. Taken before the second set(), these show whether a row was kept or
    // was removed and put back.
    QList<QPersistentModelIndex> kept;
    for (int row = 0; row < model.rowCount(); ++row)
        kept.append(model.index(row));
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.set(after);

    QCOMPARE(model.written(), after);
    QCOMPARE(resets.size(), 0);
    QStringList announced;
    for (const QList<QVariant> &change : std::as_const(changes)) {
        const QModelIndex from = change.at(0).toModelIndex();
        QCOMPARE(change.at(1).toModelIndex(), from);
        QCOMPARE(change.at(2).value<QList<int>>(), QList<int>{WordsModel::TextRole});
        // The stored index has the row number from the time of the signal but is read after set()
        // has finished. It finds the right id when the changed row already stood in its final
        // place, as a at row 2 in "first to last, changed".
        announced.append(from.data(WordsModel::IdRole).toString());
    }
    announced.sort();
    QCOMPARE(announced, changed);
    // Every kept row is still the same row, now where its id stands.
    const QStringList afterIds = [&] {
        QStringList ids;
        for (const QString &row : after)
            ids.append(row.section(u'=', 0, 0));
        return ids;
    }();
    // Index n was taken from row n of the old list, so the old id can be looked up by position. A
    // removed id must leave an invalid index, a kept one must point to where the id now stands.
    for (int row = 0; row < kept.size(); ++row) {
        const QString id = before.at(row).section(u'=', 0, 0);
        QCOMPARE(kept.at(row).isValid(), afterIds.contains(id));
        if (kept.at(row).isValid()) {
            QCOMPARE(kept.at(row).data(WordsModel::IdRole).toString(), id);
            QCOMPARE(kept.at(row).row(), afterIds.indexOf(id));
        }
    }
}

// The four counts must follow the order in which the test collects its spies. Adjacent rows that
// come or go together count once: appending c, d and e is one insertion of rows 2 to 4.
void TestKeyedListModel::runsGoAsOneSignal_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // How many rowsInserted, rowsRemoved, rowsMoved and dataChanged signals.
    QTest::addColumn<QList<int>>("counts");

    const auto rows = [](const char *written) { return QString::fromUtf8(written).split(u' ', Qt::SkipEmptyParts); };
    QTest::newRow("a page appended") << rows("a=1 b=2") << rows("a=1 b=2 c=3 d=4 e=5") << QList<int>{1, 0, 0, 0};
    QTest::newRow("rows on top") << rows("c=3 d=4") << rows("a=1 b=2 c=3 d=4") << QList<int>{1, 0, 0, 0};
    QTest::newRow("a run removed") << rows("a=1 b=2 c=3 d=4 e=5") << rows("a=1 e=5") << QList<int>{0, 1, 0, 0};
    QTest::newRow("one to the top") << rows("a=1 b=2 c=3 d=4") << rows("d=4 a=1 b=2 c=3") << QList<int>{0, 0, 1, 0};
    // Moving a below the others takes one signal. Lifting b, c and d above it would give the same
    // rows with three.
    QTest::newRow("one to the end") << rows("a=1 b=2 c=3 d=4") << rows("b=2 c=3 d=4 a=1") << QList<int>{0, 0, 1, 0};
    QTest::newRow("one down between kept ends")
        << rows("a=1 b=2 c=3 d=4 e=5") << rows("a=1 c=3 d=4 b=2 e=5") << QList<int>{0, 0, 1, 0};
    // Both d and c change place relative to a and b, and they also swap with each other, so two
    // moves are expected.
    QTest::newRow("two to the top") << rows("a=1 b=2 c=3 d=4") << rows("d=4 c=3 a=1 b=2") << QList<int>{0, 0, 2, 0};
    // Rows 0 and 1 both get a new text, which is one dataChanged spanning the two.
    QTest::newRow("neighbours change alike") << rows("a=1 b=2 c=3") << rows("a=9 b=9 c=3") << QList<int>{0, 0, 0, 1};
    QTest::newRow("nothing changes") << rows("a=1 b=2 c=3") << rows("a=1 b=2 c=3") << QList<int>{0, 0, 0, 0};
    // A faulty list that names an id twice still ends as given.
    QTest::newRow("an id listed twice") << rows("a=1 b=2 c=3") << rows("c=3 a=1 c=4") << QList<int>{1, 1, 0, 1};
}

void TestKeyedListModel::runsGoAsOneSignal()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QList<int>, counts);

    WordsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.set(before);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.set(after);
    QCOMPARE(model.written(), after);
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    QCOMPARE((QList<int>{int(inserted.size()), int(removed.size()), int(moved.size()), int(changed.size())}), counts);
}

void TestKeyedListModel::signalsReplayToTheNewRows_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("reset");

    // Rows "0=t" … of `count`, those `shown` keeps, their text `text(row)`.
    const auto numbered = [](
                              int count, const std::function<bool(int)> &shown,
                              const std::function<QString(int)> &text = [](int) { return u"1"_qs; }) {
        QStringList rows;
        for (int row = 0; row < count; ++row) {
            if (shown(row))
                rows.append(QString::number(row) + u'=' + text(row));
        }
        return rows;
    };
    const auto all = [](int) { return true; };
    const auto even = [](int row) { return row % 2 == 0; };
    // Hiding the odd rows leaves 100 separate gaps, and the table expects a reset for so scattered
    // a change.
    QTest::newRow("every other row of 200 hidden") << numbered(200, all) << numbered(200, even) << true;
    QTest::newRow("every other row of 200 shown again") << numbered(200, even) << numbered(200, all) << true;
    QTest::newRow("a third of 300 shown, texts changed")
        << numbered(300, [](int row) { return row % 3 == 0; })
        << numbered(300, all, [](int row) { return QString::number(row % 2); }) << true;
    // Rows 10 to 19 and 100 to 109 go. That is 20 rows but two runs, so the list is still updated
    // in place.
    QTest::newRow("two runs of 200 hidden")
        << numbered(200, all) << numbered(200, [](int row) { return row / 10 != 1 && row / 10 != 10; }) << false;
    QTest::newRow("four rows of 40 hidden")
        << numbered(40, all) << numbered(40, [](int row) { return row % 10 != 5; }) << false;
    // Rows 50 to 59 go and the 95 even rows that remain get the text "2". Those scattered text
    // changes must not lead to a reset.
    QTest::newRow("a run of 200 hidden, every other text changed")
        << numbered(200, all)
        << numbered(
               200, [](int row) { return row < 50 || row >= 60; },
               [](int row) { return row % 2 == 0 ? u"2"_qs : u"1"_qs; })
        << false;
    QTest::newRow("rows come, go and move on a short list")
        << QStringList{u"a=1"_qs, u"b=2"_qs, u"c=3"_qs, u"d=4"_qs, u"e=5"_qs, u"f=6"_qs}
        << QStringList{u"g=7"_qs, u"e=5"_qs, u"b=9"_qs, u"h=8"_qs, u"a=1"_qs, u"f=6"_qs} << false;
}

void TestKeyedListModel::signalsReplayToTheNewRows()
{
    // The row signals, played on a copy of the old rows as a view would, give the new rows; a
    // change along a long list is one reset, any other keeps every kept row.
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(bool, reset);

    WordsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.set(before);
    QStringList replayed = model.written();
    // Reads through index() and data() as a view would, at the moment of the signal. A row
    // announced before its content is in place would therefore spoil the replayed copy.
    const auto rowAt = [&model](int row) {
        return model.index(row).data(WordsModel::IdRole).toString() + u'='
            + model.index(row).data(WordsModel::TextRole).toString();
    };
    int resets = 0;
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex &, int first, int last) { replayed.remove(first, last - first + 1); });
    connect(&model, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex &, int first, int last) {
        // Goes upwards so that each position exists when it is used: rows 2 to 4 added to a list
        // of two are inserted at 2, then 3, then 4.
        for (int row = first; row <= last; ++row)
            replayed.insert(row, rowAt(row));
    });
    connect(&model, &QAbstractItemModel::rowsMoved, this,
            [&](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                QCOMPARE(last, first);
                // Qt gives the target as the row to insert before, counted while the moved row is
                // still in its old place. Moving row 0 to the end of four rows reports 4, which is
                // position 3 for QList::move; moving row 3 to the top reports 0 and needs no
                // correction.
                replayed.move(first, to > first ? to - 1 : to);
            });
    connect(&model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from, const QModelIndex &to) {
        for (int row = from.row(); row <= to.row(); ++row)
            replayed[row] = rowAt(row);
    });
    connect(&model, &QAbstractItemModel::modelReset, this, [&] {
        ++resets;
        replayed = model.written();
    });
    model.set(after);

    QCOMPARE(model.written(), after);
    QCOMPARE(replayed, after);
    QCOMPARE(resets, reset ? 1 : 0);
}

OSTRANE_TEST_MAIN(TestKeyedListModel)
#include "tst_KeyedListModel.moc"
