/*
 * Runs the settings state over a real DeviceContacts whose address book is a folder of vCard
 * files, so a test decides what the device offers by the folder it names. Both tests create the
 * device first, hand it to the settings state with setDevice(), then flip the switch and compare
 * what the settings state reports with what the device itself holds.
 */
#include "contacts/device/DeviceContacts.h"
#include "people/settings/DeviceContactsSettingsState.h"
#include "platform/addressbook/VCardFolderAddressBook.h"
#include "support/Await.h"
#include "support/TestRegistry.h"
#include "ui/toasts/MacToasts.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

/// The Settings page's "Contacts" group: nothing to offer without an address book service;
/// otherwise the switch opens the explainer, Continue turns the names on and counts them, and
/// turning off clears them with a toast.
class TestDeviceContactsSettingsState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so a choice one test stored cannot be read by the next.
    void init() { QSettings().clear(); }
    void noServiceOffersNothing();
    void turnsOnThroughTheExplainerAndOff();
};

void TestDeviceContactsSettingsState::noServiceOffersNothing()
{
    DeviceContacts device(std::make_shared<VCardFolderAddressBook>(QStringLiteral("/nonexistent/cards")));
    DeviceContactsSettingsState settings;
    settings.setDevice(&device);
    QVERIFY(!settings.available());
    settings.toggle(true);
    QVERIFY(!settings.explaining());
    QVERIFY(!device.enabled());
}

void TestDeviceContactsSettingsState::turnsOnThroughTheExplainerAndOff()
{
    // Declared before the device, so the folder is removed only after the device that reads it is
    // gone.
    QTemporaryDir folder;
    QFile card(folder.filePath(QStringLiteral("a.vcf")));
    QVERIFY(card.open(QIODevice::WriteOnly));
    card.write("BEGIN:VCARD\nFN:Ann\nTEL:4805550123\nEND:VCARD\n");
    // Closing flushes the buffered card to disk before the address book is given the folder.
    card.close();
    DeviceContacts device(std::make_shared<VCardFolderAddressBook>(folder.path()));
    MacToasts toasts;
    DeviceContactsSettingsState settings;
    settings.setDevice(&device);
    settings.setProperty("toasts", QVariant::fromValue(&toasts));
    QVERIFY(settings.available() && !settings.on());

    settings.toggle(true);
    QVERIFY(settings.explaining());
    QVERIFY(!device.enabled());
    settings.turnOn();
    // The work may finish after turnOn() returns, hence the wait here and again for the count.
    QTRY_VERIFY(!settings.explaining());
    QVERIFY(settings.on());
    QTRY_COMPARE(settings.readLine(), QStringLiteral("1 contact with a phone number."));
    QCOMPARE(toasts.message(), QStringLiteral("Calls now show names from your contacts."));

    settings.toggle(false);
    QVERIFY(!settings.on());
    QVERIFY(device.names().isEmpty());
    QCOMPARE(toasts.message(), QStringLiteral("Turned off. Names from your contacts were cleared from this app."));
}

OSTRANE_TEST_MAIN(TestDeviceContactsSettingsState)
#include "tst_DeviceContactsSettingsState.moc"
