/*
 * Exercises storing, reading and removing the calling device's record through an in-memory
 * keychain. Some cases write to that keychain directly, behind the device's back, to see how
 * altered or empty data reads. Others make its next operation fail and compare the message the
 * user would get. The expiry check needs no keychain and works on a record alone.
 */
#include "calling/device/CallingDeviceKeychain.h"
#include "foundation/keychain/MemoryKeychain.h"
#include "support/Await.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

namespace {

const QString kKeychainNamespace = QStringLiteral("app.ostrane");

// Only the credential varies, so two records made here differ exactly when their credentials do.
CallingDeviceRecord record(const QString &credential = u"cred-1"_qs)
{
    return CallingDeviceRecord{u"https://api.example.net/v1"_qs,
                               QUuid::fromString(u"8f14e45f-ceea-467f-a0e6-4b2c1a5d0e7c"_qs),
                               credential,
                               u"2030-01-01T00:00:00Z"_qs,
                               u"2030-01-02T00:00:00Z"_qs,
                               u"L1"_qs,
                               QString(64, u'a'),
                               true,
                               false};
}

// Runs the task to its end and returns the description of an `E`, or an empty string if nothing
// was thrown. Another exception type passes through and fails the test, so naming `E` also checks
// the kind of failure.
template<typename E, typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        test::await(std::move(task));
    } catch (const E &e) {
        return e.description();
    }
    return {};
}

} // namespace

class TestCallingDeviceKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readSaveRemove();
    void storedForm();
    void failures();
    void expiry_data();
    void expiry();
};

void TestCallingDeviceKeychain::readSaveRemove()
{
    MemoryKeychain keychain;
    CallingDeviceKeychain device(keychain, kKeychainNamespace);
    QCOMPARE(device.item(), (KeychainItem{u"app.ostrane.calling-device"_qs, u"current"_qs}));
    // A missing item is an ordinary empty result and not a failure.
    QCOMPARE(test::await(device.read()), std::nullopt);

    test::await(device.save(record()));
    // The second save replaces the first, since both go to the one item.
    test::await(device.save(record(u"cred-2"_qs)));
    QCOMPARE(test::await(device.read()), record(u"cred-2"_qs));

    test::await(device.remove());
    QVERIFY(!keychain.contains(device.item()));
    test::await(device.remove()); // nothing there: harmless
    QCOMPARE(test::await(device.read()), std::nullopt);
}

void TestCallingDeviceKeychain::storedForm()
{
    MemoryKeychain keychain;
    CallingDeviceKeychain device(keychain, kKeychainNamespace);
    test::await(device.save(record()));
    QJsonObject stored = QJsonDocument::fromJson(*test::await(keychain.read(device.item()))).object();
    // One key for each of the record's nine values.
    QCOMPARE(stored.size(), 9);
    QCOMPARE(stored.value(u"id"_qs).toString(), u"8F14E45F-CEEA-467F-A0E6-4B2C1A5D0E7C"_qs);
    QCOMPARE(stored.value(u"revoking"_qs), QJsonValue(false));

    // A lower-case id reads back as the same id.
    stored.insert(u"id"_qs, u"8f14e45f-ceea-467f-a0e6-4b2c1a5d0e7c"_qs);
    // Written past the device, so its own encoding cannot turn the id back into upper case.
    test::await(keychain.write(device.item(), QJsonDocument(stored).toJson()));
    QCOMPARE(test::await(device.read())->id, record().id);

    // A record without `revoking` is a decoding failure, not the unlock message.
    stored.remove(u"revoking"_qs);
    test::await(keychain.write(device.item(), QJsonDocument(stored).toJson()));
    QCOMPARE(failureOf<DecodeError>(device.read()).isEmpty(), false);
}

void TestCallingDeviceKeychain::failures()
{
    MemoryKeychain keychain;
    CallingDeviceKeychain device(keychain, kKeychainNamespace);
    test::await(device.save(record()));

    // The failure applies to one operation only; the read further down succeeds with no reset.
    keychain.failNext(u"locked"_qs);
    QCOMPARE(failureOf<ValidationError>(device.read()),
             u"Your login keyring is locked. Sign in to the desktop once after restarting to receive calls."_qs);

    keychain.failNext(u"refused"_qs);
    QCOMPARE(failureOf<ValidationError>(device.save(record(u"cred-2"_qs))),
             u"Calling could not be stored securely. Please try again."_qs);
    QCOMPARE(test::await(device.read()), record()); // the former data stays

    // Empty data gets the same message as a locked keyring, unlike the missing item, which reads
    // as no record.
    test::await(keychain.write(device.item(), QByteArray()));
    QCOMPARE(failureOf<ValidationError>(device.read()),
             u"Your login keyring is locked. Sign in to the desktop once after restarting to receive calls."_qs);

    keychain.failNext(u"gone"_qs);
    // An error from the keychain must not come out of `remove`; if it did, `await` would throw and
    // fail the test.
    test::await(device.remove()); // ignored
}

void TestCallingDeviceKeychain::expiry_data()
{
    QTest::addColumn<QString>("expiresAt");
    QTest::addColumn<bool>("expired");
    // The limit itself counts as expired: a record ending at 12:00:00 is no longer valid at
    // 12:00:00, while one second more is enough.
    QTest::newRow("now") << "2026-05-01T12:00:00Z" << true;
    QTest::newRow("a second later") << "2026-05-01T12:00:01Z" << false;
    QTest::newRow("earlier") << "2026-05-01T11:59:59.500Z" << true;
    // Text that is not a date counts as expired, so a damaged record is not used forever.
    QTest::newRow("unreadable") << "soon" << true;
    QTest::newRow("empty") << "" << true;
}

void TestCallingDeviceKeychain::expiry()
{
    QFETCH(QString, expiresAt);
    QFETCH(bool, expired);
    CallingDeviceRecord r = record();
    r.expires_at = expiresAt;
    // The current time is passed in as noon UTC, which keeps the rows independent of the machine's
    // clock and time zone.
    QCOMPARE(r.isExpired(QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC)), expired);
}

OSTRANE_TEST_MAIN(TestCallingDeviceKeychain)
#include "tst_CallingDeviceKeychain.moc"
