#include "foundation/models/KeyedListModel.h"
#include "support/TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;

namespace {

/// The smallest keyed model: rows written "id=text".
class WordsModel : public KeyedListModel
{
    Q_OBJECT

public:
    enum Roles { IdRole = Qt::UserRole, TextRole };

    struct Row {
        QString id;
        QString text;
        bool operator==(const Row &) const = default;
    };

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        if (role == IdRole)
            return m_rows.at(index.row()).id;
        return role == TextRole ? QVariant(m_rows.at(index.row()).text) : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override { return {{IdRole, "rowId"}, {TextRole, "text"}}; }

    void set(const QStringList &written)
    {
        QList<Row> rows;
        for (const QString &row : written)
            rows.append({row.section(u'=', 0, 0), row.section(u'=', 1)});
        replaceRows(m_rows, rows);
    }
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
};

void TestKeyedListModel::replacesInPlace_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("changed"); // ids whose text was announced as changed

    const auto rows = [](const char *written) { return QString::fromUtf8(written).split(u' ', Qt::SkipEmptyParts); };
    QTest::newRow("first rows") << rows("") << rows("a=1 b=2") << rows("");
    QTest::newRow("nothing changes") << rows("a=1 b=2") << rows("a=1 b=2") << rows("");
    QTest::newRow("one text changes") << rows("a=1 b=2 c=3") << rows("a=1 b=9 c=3") << rows("b");
    QTest::newRow("one goes, one comes") << rows("a=1 b=2 c=3") << rows("a=1 d=4 c=3") << rows("");
    QTest::newRow("last to first") << rows("a=1 b=2 c=3") << rows("c=3 a=1 b=2") << rows("");
    QTest::newRow("first to last, changed") << rows("a=1 b=2 c=3") << rows("b=2 c=3 a=9") << rows("a");
    QTest::newRow("moved up between kept ends")
        << rows("a=1 b=2 c=3 d=4 e=5") << rows("a=1 d=7 b=2 c=3 e=5") << rows("d");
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
    for (int row = 0; row < kept.size(); ++row) {
        const QString id = before.at(row).section(u'=', 0, 0);
        QCOMPARE(kept.at(row).isValid(), afterIds.contains(id));
        if (kept.at(row).isValid()) {
            QCOMPARE(kept.at(row).data(WordsModel::IdRole).toString(), id);
            QCOMPARE(kept.at(row).row(), afterIds.indexOf(id));
        }
    }
}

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
    QTest::newRow("one to the end") << rows("a=1 b=2 c=3 d=4") << rows("b=2 c=3 d=4 a=1") << QList<int>{0, 0, 1, 0};
    QTest::newRow("one down between kept ends")
        << rows("a=1 b=2 c=3 d=4 e=5") << rows("a=1 c=3 d=4 b=2 e=5") << QList<int>{0, 0, 1, 0};
    QTest::newRow("two to the top") << rows("a=1 b=2 c=3 d=4") << rows("d=4 c=3 a=1 b=2") << QList<int>{0, 0, 2, 0};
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
    QCOMPARE((QList<int>{int(inserted.size()), int(removed.size()), int(moved.size()), int(changed.size())}), counts);
}

OSTRANE_TEST_MAIN(TestKeyedListModel)
#include "tst_KeyedListModel.moc"
