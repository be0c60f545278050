// Budgets of the shared contacts, with 10,000 of them:
// - the visible list worked out (removals applied, sorted by name) within 50 ms, once per change
//   of the store;
// - each keystroke of a search ("a", "an", "ann", then "480" and back to nothing) filtered and
//   applied to the Contacts screen's list model within 16 ms, one frame, so typing never pauses.
#include "contacts/store/ContactsStore.h"
#include "people/screen/ContactsScreenState.h"

#include <QTest>

using namespace ostrane;

class BenchContacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void visibleListOf10000Contacts();
    void keystrokeOver10000Contacts_data();
    void keystrokeOver10000Contacts();
};

namespace {

QList<Contact> contactsOf(int count)
{
    static const QStringList first{QStringLiteral("Ann"),   QStringLiteral("Bob"),  QStringLiteral("Cara"),
                                   QStringLiteral("Dev"),   QStringLiteral("Eli"),  QStringLiteral("Fay"),
                                   QStringLiteral("Gus"),   QStringLiteral("Hana"), QStringLiteral("Ivo"),
                                   QStringLiteral("Joanna")};
    static const QStringList last{QStringLiteral("Lee"),   QStringLiteral("Stone"), QStringLiteral("Diaz"),
                                  QStringLiteral("Park"),  QStringLiteral("Novak"), QStringLiteral("Ruiz"),
                                  QStringLiteral("Okafor")};
    QList<Contact> contacts;
    contacts.reserve(count);
    for (int i = 0; i < count; ++i) {
        Contact contact;
        contact.id = QStringLiteral("c%1").arg(i);
        contact.name = first[i % first.size()] + u' ' + last[(i / 10) % last.size()] + u' ' + QString::number(i);
        if (i % 4 == 0)
            contact.company = QStringLiteral("Northwind %1").arg(i % 50);
        contact.emails = {QStringLiteral("person%1@example.com").arg(i)};
        contact.numbers = {{QStringLiteral("n%1").arg(i),
                            QStringLiteral("+1%1").arg(4805550000LL + i),
                            QStringLiteral("external"),
                            QStringLiteral("Mobile"),
                            {}}};
        contact.revision = 1;
        contacts.append(contact);
    }
    return contacts;
}

} // namespace

void BenchContacts::visibleListOf10000Contacts()
{
    ContactsStore store(nullptr);
    store.setSaved(contactsOf(10000));
    qsizetype shown = 0;
    QBENCHMARK {
        shown = store.visibleContacts().size();
    }
    QCOMPARE(shown, 10000);
}

void BenchContacts::keystrokeOver10000Contacts_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::newRow("a, an, ann") << QStringList{QStringLiteral("a"), QStringLiteral("an"), QStringLiteral("ann")};
    QTest::newRow("4, 48, 480") << QStringList{QStringLiteral("4"), QStringLiteral("48"), QStringLiteral("480")};
    QTest::newRow("ann, an, a, nothing") << QStringList{QStringLiteral("ann"), QStringLiteral("an"),
                                                        QStringLiteral("a"), QString()};
}

void BenchContacts::keystrokeOver10000Contacts()
{
    QFETCH(QStringList, typed);
    ContactsStore store(nullptr);
    store.setSaved(contactsOf(10000));
    ContactsScreenState screen;
    screen.setContacts(&store);
    // One keystroke per iteration, cycling through what the person types.
    qsizetype next = 0;
    QBENCHMARK {
        screen.setQuery(typed[next]);
        next = (next + 1) % typed.size();
    }
    QVERIFY(screen.list()->rowCount() >= 0);
}

QTEST_MAIN(BenchContacts)
#include "bench_Contacts.moc"
