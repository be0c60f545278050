#include "contacts/device/DeviceContacts.h"
#include "platform/addressbook/EdsAddressBook.h"
#include "support/Await.h"
#include "support/TestRegistry.h"
#include "support/platform/EvolutionDataServer.h"

#include <QSettings>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

/// The desktop's address book as people have it: a real Evolution Data Server on the test run's
/// private session bus, written by another client while the app reads it.
class TestEdsAddressBook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void namesFromTheAddressBookAndItsChanges();

private:
    std::unique_ptr<EvolutionDataServer> m_eds;
};

void TestEdsAddressBook::initTestCase()
{
    m_eds = std::make_unique<EvolutionDataServer>();
    QVERIFY2(m_eds->started(), "Evolution Data Server did not start (evolution-data-server installed?)");
}

void TestEdsAddressBook::cleanupTestCase()
{
    m_eds.reset();
}

void TestEdsAddressBook::namesFromTheAddressBookAndItsChanges()
{
    const QStringList uids = m_eds->create(
        {u"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\nTEL;TYPE=CELL:480-555-0123\r\nEND:VCARD\r\n"_qs,
         u"BEGIN:VCARD\r\nVERSION:3.0\r\nORG:Northwind\\, Inc.;Sales\r\nTEL;TYPE=WORK:+1 602 555 0100\r\nEND:VCARD\r\n"_qs});
    QCOMPARE(uids.size(), 2);

    QSettings().clear();
    DeviceContacts contacts(std::make_shared<EdsAddressBook>());
    QCOMPARE(contacts.status(), DeviceContacts::Status::Authorized);
    await(contacts.turnOn());
    QVERIFY(contacts.loaded());
    QCOMPARE(contacts.nameForNumber(u"(480) 555-0123"_qs), u"Ann Lee"_qs);
    QCOMPARE(contacts.nameForNumber(u"6025550100"_qs), u"Northwind, Inc."_qs);
    QCOMPARE(contacts.people().size(), 2);

    // Another program changes the book while the app runs: the names follow without a restart.
    QVERIFY(m_eds->modify({u"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:"_qs + uids[0]
                           + u"\r\nFN:Ann Park\r\nN:Park;Ann;;;\r\nTEL;TYPE=CELL:480-555-0123\r\nEND:VCARD\r\n"_qs}));
    QCOMPARE(
        m_eds->create({u"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Late Comer\r\nTEL:602-555-0122\r\nEND:VCARD\r\n"_qs}).size(),
        1);
    QTRY_COMPARE_WITH_TIMEOUT(contacts.nameForNumber(u"602-555-0122"_qs), std::optional(u"Late Comer"_qs), 10000);
    QCOMPARE(contacts.nameForNumber(u"480-555-0123"_qs), u"Ann Park"_qs);
    // Later changes arrive as the book's own change signal.
    const QStringList later =
        m_eds->create({u"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Third Caller\r\nTEL:602-555-0133\r\nEND:VCARD\r\n"_qs});
    QCOMPARE(later.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(contacts.nameForNumber(u"602-555-0133"_qs), std::optional(u"Third Caller"_qs), 10000);
}

OSTRANE_TEST_MAIN(TestEdsAddressBook)
#include "tst_EdsAddressBook.moc"
