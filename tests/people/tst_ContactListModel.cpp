/*
 * Checks how the contact list model moves from one list to the next, by counting the rows it
 * reports as removed, inserted or changed. Contacts are written as strings of one-letter ids:
 * helpers turn a string into contacts, show them in the model and read the shown ids back as a
 * string. The model is given a shared list plus the places in it to show, so the same change can
 * be tried within one list or between two.
 */
#include "people/list/ContactListModel.h"
#include "support/TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <numeric>

using namespace ostrane;

namespace {

// Makes one contact per letter: "ab" gives ids a and b, named "Name a" and "Name b". Equal letters
// give equal records, so a row that stays has nothing to redraw.
QList<Contact> listed(const QString &ids)
{
    QList<Contact> contacts;
    for (const QChar id : ids) {
        Contact contact;
        contact.id = id;
        contact.name = QStringLiteral("Name ") + id;
        contacts.append(contact);
    }
    return contacts;
}

/// The contacts of `ids` shown by `model`: over `list` (a list of contacts sorted by id, holding
/// every one of them) when given, else over a list of their own.
void showIn(ContactListModel &model, const QString &ids, const std::shared_ptr<const QList<Contact>> &list = {})
{
    // With no list given, the contacts are exactly those shown, so the places are simply 0, 1, 2
    // and so on.
    if (!list) {
        QList<qsizetype> all(ids.size());
        std::iota(all.begin(), all.end(), 0);
        model.show(std::make_shared<const QList<Contact>>(listed(ids)), all);
        return;
    }
    // Places are indexes into the shared list: showing "ae" over abcde gives 0 and 4. An id
    // missing from the list would give its size, a place past the end.
    QList<qsizetype> places;
    for (const QChar id : ids) {
        const auto at = std::find_if(list->cbegin(), list->cend(), [id](const Contact &c) { return c.id == id; });
        places.append(at - list->cbegin());
    }
    model.show(list, places);
}

// Reads through the model's public data and not the input, so it shows what a view would get, in
// row order.
QString idsIn(const ContactListModel &model)
{
    QString ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids += model.data(model.index(row), ContactListModel::ContactIdRole).toString();
    return ids;
}

} // namespace

/// The contact list keeps the common head and tail of a new list and replaces the middle, so
/// typing in the search moves no kept row, whether the search runs over the list shown or a
/// new list comes; a changed record redraws its row.
class TestContactListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacesTheMiddle_data();
    void replacesTheMiddle();
    void aChangedRecordRedrawsItsRow();
};

void TestContactListModel::replacesTheMiddle_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<bool>("oneList");
    // The numbers count rows, not signals. From acdgh to bcefh, c and h stay while a, d, g go and
    // b, e, f come, hence 3 and 3; replacing the whole stretch before h would give 4 and 4.
    const QList<std::tuple<const char *, QString, QString, int, int>> cases{
        {"filter narrows", u"abcde"_qs, u"ae"_qs, 3, 0},
        {"filter widens", u"ae"_qs, u"abcde"_qs, 0, 3},
        {"runs come and go", u"acdgh"_qs, u"bcefh"_qs, 3, 3},
        {"all new", u"abc"_qs, u"xyz"_qs, 3, 3},
        {"emptied", u"abc"_qs, QString(), 3, 0},
        {"same", u"abc"_qs, u"abc"_qs, 0, 0},
    };
    for (const auto &[name, before, after, removed, inserted] : cases) {
        // Each case runs twice with the same expected counts: first with a separate list for
        // either side, then with both sides picked from one.
        QTest::addRow("%s", name) << before << after << removed << inserted << false;
        QTest::addRow("%s, searched in one list", name) << before << after << removed << inserted << true;
    }
}

void TestContactListModel::replacesTheMiddle()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, removed);
    QFETCH(int, inserted);
    QFETCH(bool, oneList);
    // The shared list must hold the contacts of both sides once, in id order: "ae" and "abcde"
    // join, sort and shrink to "abcde".
    QString all = before + after;
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    const auto list = oneList ? std::make_shared<const QList<Contact>>(listed(all)) : nullptr;
    ContactListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    showIn(model, before, list);
    // The spies start after the first show, so filling the empty model is not counted as
    // insertions.
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    showIn(model, after, list);
    QCOMPARE(idsIn(model), after);
    // Kept rows may sit at other places or in another list object, but their contents are equal,
    // so no redraw may be reported.
    QCOMPARE(changes.size(), 0);
    // The signals give inclusive first and last rows, so a range has last minus first plus one
    // rows: removing 1 to 3 counts 3. Summing leaves the model free to split the change into
    // several ranges.
    int removedRows = 0;
    for (const auto &args : removals)
        removedRows += args.at(2).toInt() - args.at(1).toInt() + 1;
    int insertedRows = 0;
    for (const auto &args : insertions)
        insertedRows += args.at(2).toInt() - args.at(1).toInt() + 1;
    QCOMPARE(removedRows, removed);
    QCOMPARE(insertedRows, inserted);
}

void TestContactListModel::aChangedRecordRedrawsItsRow()
{
    ContactListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    showIn(model, QStringLiteral("abc"));
    // The same ids in a new list object, with one record altered, so the change has to be found by
    // comparing contents, not ids.
    QList<Contact> renamed = listed(QStringLiteral("abc"));
    renamed[1].name = QStringLiteral("Bea");
    renamed[1].company = QStringLiteral("Northwind");
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.show(std::make_shared<const QList<Contact>>(renamed), {0, 1, 2});
    QCOMPARE(changes.size(), 1);
    // The first argument of dataChanged is the top-left index. With a single signal starting at
    // row 1, the unchanged row 0 is left out.
    QCOMPARE(changes.first().at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(model.data(model.index(1), ContactListModel::NameRole).toString(), QStringLiteral("Bea"));
    QCOMPARE(model.data(model.index(1), ContactListModel::DetailRole).toString(), QStringLiteral("Northwind"));
}

OSTRANE_TEST_MAIN(TestContactListModel)
#include "tst_ContactListModel.moc"
