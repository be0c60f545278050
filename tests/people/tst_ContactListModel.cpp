#include "people/list/ContactListModel.h"
#include "support/TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;

namespace {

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

QString idsIn(const ContactListModel &model)
{
    QString ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids += model.data(model.index(row), ContactListModel::ContactIdRole).toString();
    return ids;
}

} // namespace

/// The contact list keeps the common head and tail of a new list and replaces the middle, so
/// typing in the search moves no kept row; a changed record redraws its row.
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
    QTest::newRow("filter narrows") << QStringLiteral("abcde") << QStringLiteral("ae") << 3 << 0;
    QTest::newRow("filter widens") << QStringLiteral("ae") << QStringLiteral("abcde") << 0 << 3;
    QTest::newRow("all new") << QStringLiteral("abc") << QStringLiteral("xyz") << 3 << 3;
    QTest::newRow("emptied") << QStringLiteral("abc") << QString() << 3 << 0;
    QTest::newRow("same") << QStringLiteral("abc") << QStringLiteral("abc") << 0 << 0;
}

void TestContactListModel::replacesTheMiddle()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, removed);
    QFETCH(int, inserted);
    ContactListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setContacts(listed(before));
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
    model.setContacts(listed(after));
    QCOMPARE(idsIn(model), after);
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
    model.setContacts(listed(QStringLiteral("abc")));
    QList<Contact> renamed = listed(QStringLiteral("abc"));
    renamed[1].name = QStringLiteral("Bea");
    renamed[1].company = QStringLiteral("Northwind");
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setContacts(renamed);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(model.data(model.index(1), ContactListModel::NameRole).toString(), QStringLiteral("Bea"));
    QCOMPARE(model.data(model.index(1), ContactListModel::DetailRole).toString(), QStringLiteral("Northwind"));
}

OSTRANE_TEST_MAIN(TestContactListModel)
#include "tst_ContactListModel.moc"
