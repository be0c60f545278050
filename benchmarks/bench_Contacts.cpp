// Budgets of the shared contacts:
// - the visible list of 10,000 worked out (removals applied, sorted by name) within 50 ms, once
//   per change of the store;
// - each keystroke of a search ("a", "an", "ann", then "480" and back to nothing) filtered and
//   applied to the Contacts screen's list model within 8 ms at 20,000 contacts, reported at
//   2,500, 10,000 and 20,000 (the growth is the figure: nothing grows faster than linearly).
#include "contacts/store/ContactsStore.h"
#include "people/list/ContactListModel.h"
#include "people/screen/ContactsScreenState.h"

#include "MedianOf.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

#include <cstdio>

using namespace ostrane;

class BenchContacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void visibleListOf10000Contacts();
    void keystroke_data();
    void keystroke();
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

void BenchContacts::keystroke_data()
{
    QTest::addColumn<int>("contacts");
    QTest::addColumn<QStringList>("typed");
    const QList<std::pair<const char *, QStringList>> cycles{
        {"a, an, ann", {u"a"_qs, u"an"_qs, u"ann"_qs}},
        // "480" is in every number, so the cycle goes from all contacts to a third, to a
        // handful and back: most rows come and go at each keystroke.
        {"4, 48, 480", {u"4"_qs, u"48"_qs, u"480"_qs}},
        {"ann, an, a, nothing", {u"ann"_qs, u"an"_qs, u"a"_qs, QString()}},
    };
    for (const auto &[name, typed] : cycles) {
        for (const int contacts : {2500, 10000, 20000})
            QTest::addRow("%s, %d contacts", name, contacts) << contacts << typed;
    }
}

void BenchContacts::keystroke()
{
    // One keystroke at a time, cycling through what the person types, each timed on its own:
    // the filter and the list model's change, as the Contacts screen's list gets it.
    QFETCH(int, contacts);
    QFETCH(QStringList, typed);
    constexpr int kRounds = 9;
    ContactsStore store(nullptr);
    store.setSaved(contactsOf(contacts));
    ContactsScreenState screen;
    screen.setContacts(&store);
    const ContactListModel &list = *screen.list();

    // What each keystroke must show: the sorted contacts the search matches, worked out apart.
    const QList<Contact> sorted = store.visibleContacts();
    QList<QStringList> expected;
    for (const QString &text : std::as_const(typed)) {
        QStringList ids;
        for (const Contact &contact : sorted) {
            if (contact.matches(text))
                ids << contact.id;
        }
        expected << ids;
    }
    QList<QList<double>> times(typed.size());
    for (int round = 0; round < kRounds; ++round) {
        for (qsizetype k = 0; k < typed.size(); ++k) {
            QElapsedTimer timer;
            timer.start();
            screen.setQuery(typed.at(k));
            times[k] << double(timer.nsecsElapsed()) / 1e6;
            const QStringList &ids = expected.at(k);
            QCOMPARE(list.rowCount(), ids.size());
            if (!ids.isEmpty()) {
                QCOMPARE(list.index(0).data(ContactListModel::ContactIdRole).toString(), ids.constFirst());
                QCOMPARE(list.index(int(ids.size()) - 1).data(ContactListModel::ContactIdRole).toString(),
                         ids.constLast());
            }
        }
    }
    // The cycle's searches find what they were written to find.
    QVERIFY(std::any_of(expected.cbegin(), expected.cend(), [](const QStringList &ids) { return !ids.isEmpty(); }));
    // The list ends as the last search has it, row for row.
    QStringList shown;
    for (int row = 0; row < list.rowCount(); ++row)
        shown << list.index(row).data(ContactListModel::ContactIdRole).toString();
    QCOMPARE(shown, expected.constLast());

    qsizetype worst = 0;
    double all = 0;
    for (qsizetype k = 0; k < typed.size(); ++k) {
        all += medianOf(times.at(k));
        if (medianOf(times.at(k)) > medianOf(times.at(worst)))
            worst = k;
    }
    std::printf("RESULT : BenchContacts::keystroke(): %.2f ms a keystroke at %d contacts, the worst (\"%s\") "
                "%.2f ms, medians of %d (budget 8 ms a keystroke at 20,000)\n",
                all / double(typed.size()), contacts, qPrintable(typed.at(worst)), medianOf(times.at(worst)), kRounds);
    std::fflush(stdout);
}

QTEST_MAIN(BenchContacts)
#include "bench_Contacts.moc"
