/*
 * Runs DeviceContacts against vCard folders on disk and checks which names it gives for phone
 * numbers. The init slot clears the settings and rewrites the same files before a test, so the
 * tests share a folder but carry nothing over. The contact tests put a folder source behind a
 * DeviceContacts, start a read with refresh, turnOn or recheck, wait for it and then ask for
 * names. GatedFolder holds a read open and counts reads, so overlapping reads do not depend on
 * timing. The number keys and the card text reader are called directly, without a folder.
 */
#include "contacts/device/DeviceContacts.h"
#include "contacts/device/PhoneNumberKey.h"
#include "platform/addressbook/VCardFolderAddressBook.h"
#include "platform/addressbook/VCardText.h"
#include "support/Await.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace ostrane;
using namespace ostrane::test;

namespace {

/// The folder source with a gate: a read waits until the test opens it, so a test can change
/// things while a read is under way.
class GatedFolder : public VCardFolderAddressBook
{
public:
    using VCardFolderAddressBook::VCardFolderAddressBook;
    QList<AddressBookCard> readCards() const override
    {
        // Counted before the wait, so a test can tell that a read has begun while it is still
        // held.
        ++reads;
        // This blocks the calling thread, so the read must run off the test's thread; otherwise
        // the test would never get to open the gate.
        while (closed)
            QThread::msleep(5);
        return VCardFolderAddressBook::readCards();
    }
    // Mutable because readCards is const, and atomic because the reading thread counts while the
    // test's thread looks.
    mutable std::atomic<int> reads = 0;
    std::atomic<bool> closed = false;
};

void writeCard(const QString &folder, const QString &file, const QByteArray &text)
{
    // Opened without the Text flag, so the CRLF and LF line ends of the card texts reach the
    // reader unchanged.
    QFile out(folder + u'/' + file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text);
}

} // namespace

/// Names from the desktop's address book, read from a vCard folder behind the same source
/// interface as the desktop's address-book service: number keys, the card reader, the opt-in,
/// resets during a read and shared reads.
class TestDeviceContacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    // Qt Test pairs a _data slot with the slot of the same name and runs that once per row.
    void numberKeys_data();
    void numberKeys();
    void readsCards();
    void namesFromTheFolderAfterOptingIn();
    void noServiceMeansNoNames();
    void aResetDuringAReadDropsIt();
    void twoRefreshesShareOneRead();

private:
    QTemporaryDir m_dir;
};

void TestDeviceContacts::init()
{
    // Drops the stored opt-in of an earlier test; a new DeviceContacts would otherwise start
    // enabled.
    QSettings().clear();
    // Also removes the "missing" subfolder that one test creates.
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    // CRLF cards: a grouped TEL property, and a second card holding the first one's number in
    // another spelling.
    writeCard(m_dir.path(), QStringLiteral("a.vcf"),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:a\r\nFN:Ann Lee\r\nTEL;TYPE=cell:480-555-0123\r\n"
              "item1.TEL:+44 20 7946 0958\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:b\r\nFN:Second Ann\r\nTEL:1 (480) 555-0123\r\nEND:VCARD\r\n");
    // LF cards: an organization with an escaped comma and a unit, a tel: address, a card whose
    // numbers give no key, and a card with a number but no name.
    writeCard(
        m_dir.path(), QStringLiteral("b.vcf"),
        "BEGIN:VCARD\nVERSION:4.0\nUID:c\nORG:Northwind\\, Inc.;Sales\nTEL;VALUE=uri:tel:+1-602-555-0100\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:4.0\nUID:d\nFN:No Usable Number\nTEL:555-0100\nTEL:1-800-FLOWERS\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:4.0\nUID:e\nTEL:6025550199\nEND:VCARD\n");
    // Same folder, other extension: 6025550111 must stay unknown.
    writeCard(m_dir.path(), QStringLiteral("notes.txt"),
              "BEGIN:VCARD\nFN:Not A Card File\nTEL:6025550111\nEND:VCARD\n");
}

void TestDeviceContacts::numberKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("dashes") << QStringLiteral("480-555-0123") << QStringLiteral("+14805550123");
    QTest::newRow("leading 1 and brackets") << QStringLiteral("1 (480) 555-0123") << QStringLiteral("+14805550123");
    QTest::newRow("British") << QStringLiteral("+44 20 7946 0958") << QStringLiteral("+442079460958");
    QTest::newRow("seven digits") << QStringLiteral("555-0100") << QString();
    QTest::newRow("letters") << QStringLiteral("1-800-FLOWERS") << QString();
    // QChar::isDigit accepts these digits too, so the key function has to test for ASCII digits.
    QTest::newRow("another script's digits") << QStringLiteral("٤٨٠٥٥٥٠١٢٣") << QString();
}

void TestDeviceContacts::numberKeys()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    // A number without a key is compared as an empty string.
    QCOMPARE(phoneNumberKey(text).value_or(QString()), key);
}

void TestDeviceContacts::readsCards()
{
    // Unfolding removes the line break and one space, so the second space stays and gives "Ann
    // Lee". FN wins over N, N alone becomes given name then family name, and a TEL after END
    // belongs to no card.
    const QList<AddressBookCard> cards = readVCardText(QStringLiteral(
        "BEGIN:VCARD\r\nN:Lee;Ann;;;\r\nNOTE:folded\r\n  line\r\nFN:Ann\r\n  Lee\r\nTEL:1\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nN:Doe;Jo;;;\r\nEND:VCARD\r\nTEL:outside a card\r\n"));
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards[0].fullName, QStringLiteral("Ann Lee"));
    QCOMPARE(cards[1].fullName, QStringLiteral("Jo Doe"));
    QCOMPARE(cards[1].phoneNumbers.size(), 0);
}

void TestDeviceContacts::namesFromTheFolderAfterOptingIn()
{
    DeviceContacts contacts(std::make_shared<VCardFolderAddressBook>(m_dir.path()));
    QCOMPARE(contacts.status(), DeviceContacts::Status::Authorized);
    QVERIFY(!contacts.enabled());
    // The source is available, yet a refresh before the opt-in ends without any names.
    await(contacts.refresh());
    QVERIFY(contacts.names().isEmpty());
    QVERIFY(!contacts.nameForNumber(QStringLiteral("4805550123")));

    await(contacts.turnOn());
    QVERIFY(QSettings().value(QStringLiteral("deviceContactsEnabled")).toBool());
    QVERIFY(contacts.loaded());
    // The first card that holds a number names it; an organization names a card without a name.
    QCOMPARE(contacts.nameForNumber(QStringLiteral("(480) 555-0123")), QStringLiteral("Ann Lee"));
    QCOMPARE(contacts.nameForNumber(QStringLiteral("+442079460958")), QStringLiteral("Ann Lee"));
    QCOMPARE(contacts.nameForNumber(QStringLiteral("602 555 0100")), QStringLiteral("Northwind, Inc."));
    QCOMPARE(contacts.nameForNumber(QStringLiteral("6025550111")), std::nullopt);
    QStringList ids;
    for (const DevicePerson &person : contacts.people())
        ids << person.id;
    // Card b stays listed although its number names Ann; d has no usable number and e has no name,
    // so both are left out.
    QCOMPARE(ids, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    // Turning off clears at once; a new object reads the opt-in back.
    contacts.turnOff();
    QVERIFY(contacts.names().isEmpty() && contacts.people().isEmpty());
    QVERIFY(!DeviceContacts(std::make_shared<VCardFolderAddressBook>(m_dir.path())).enabled());
}

void TestDeviceContacts::noServiceMeansNoNames()
{
    // Stored before the object is made, which takes its enabled state from the setting.
    QSettings().setValue(QStringLiteral("deviceContactsEnabled"), true);
    DeviceContacts contacts(std::make_shared<VCardFolderAddressBook>(m_dir.path() + QStringLiteral("/missing")));
    QVERIFY(contacts.enabled());
    QCOMPARE(contacts.status(), DeviceContacts::Status::Unavailable);
    // With no source the refresh still ends, and loaded stays false.
    await(contacts.refresh());
    QVERIFY(!contacts.loaded() && contacts.names().isEmpty());
    // The service appears (the folder is made) and the application becomes active again.
    QDir().mkpath(m_dir.path() + QStringLiteral("/missing"));
    writeCard(m_dir.path() + QStringLiteral("/missing"), QStringLiteral("x.vcf"),
              "BEGIN:VCARD\nFN:Late\nTEL:6025550122\nEND:VCARD\n");
    contacts.recheck();
    QTRY_VERIFY(contacts.loaded());
    QCOMPARE(contacts.nameForNumber(QStringLiteral("6025550122")), QStringLiteral("Late"));
}

void TestDeviceContacts::aResetDuringAReadDropsIt()
{
    QSettings().setValue(QStringLiteral("deviceContactsEnabled"), true);
    auto source = std::make_shared<GatedFolder>(m_dir.path());
    source->closed = true;
    DeviceContacts contacts(source);
    auto first = contacts.refresh();
    // The change must come while the first read is held, not before it starts.
    QTRY_COMPARE(source->reads.load(), 1);
    // The address book changes while the first read runs: that read is dropped, a fresh one follows.
    contacts.contactsChanged();
    // The second read starts although the first is still waiting at the gate.
    QTRY_COMPARE(source->reads.load(), 2);
    source->closed = false;
    await(std::move(first));
    QTRY_VERIFY(contacts.loaded());
    QTRY_VERIFY(!contacts.loading());
    QCOMPARE(contacts.people().size(), 3);
}

void TestDeviceContacts::twoRefreshesShareOneRead()
{
    QSettings().setValue(QStringLiteral("deviceContactsEnabled"), true);
    auto source = std::make_shared<GatedFolder>(m_dir.path());
    source->closed = true;
    DeviceContacts contacts(source);
    auto first = contacts.refresh();
    auto second = contacts.refresh();
    QTRY_COMPARE(source->reads.load(), 1);
    source->closed = false;
    await(std::move(first));
    await(std::move(second));
    QVERIFY(contacts.loaded());
    // Counted after both refreshes have ended, so a late second read would show.
    QCOMPARE(source->reads.load(), 1);
}

OSTRANE_TEST_MAIN(TestDeviceContacts)
#include "tst_DeviceContacts.moc"
