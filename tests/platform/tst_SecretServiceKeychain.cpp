#include "platform/keychain/SecretServiceKeychain.h"

#include "support/Await.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <QUuid>

using namespace ostrane;
namespace test = ostrane::test;

/// Runs against a real Secret Service on the test run's private session bus.
class TestSecretServiceKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savesReadsAndDeletes();
    void operationsOnOneItemFinishInOrder();
};

static KeychainItem freshItem()
{
    return keychainBaseQuery(QStringLiteral("app.ostrane.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

void TestSecretServiceKeychain::savesReadsAndDeletes()
{
    SecretServiceKeychain keychain;
    const KeychainItem item = freshItem();
    QCOMPARE(test::await(keychain.read(item)), std::nullopt);
    test::await(keychain.write(item, QByteArray("{\"access_token\":\"t\"}")));
    QCOMPARE(test::await(keychain.read(item)), std::optional(QByteArray("{\"access_token\":\"t\"}")));
    test::await(keychain.remove(item));
    test::await(keychain.remove(item)); // a missing item deletes fine
    QCOMPARE(test::await(keychain.read(item)), std::nullopt);
}

void TestSecretServiceKeychain::operationsOnOneItemFinishInOrder()
{
    SecretServiceKeychain keychain;
    const KeychainItem item = freshItem();
    QStringList finished;
    auto track = [&](QCoro::Task<> task, QString name) -> QCoro::Task<> {
        co_await std::move(task);
        finished.append(name);
    };
    // Started together: the delete must not overtake the save that came after it.
    auto first = track(keychain.write(item, "old"), QStringLiteral("save old"));
    auto second = track(keychain.remove(item), QStringLiteral("delete"));
    auto third = track(keychain.write(item, "new"), QStringLiteral("save new"));
    test::await(std::move(third));
    test::await(std::move(first));
    test::await(std::move(second));
    QCOMPARE(finished, (QStringList{QStringLiteral("save old"), QStringLiteral("delete"), QStringLiteral("save new")}));
    QCOMPARE(test::await(keychain.read(item)), std::optional(QByteArray("new")));
    test::await(keychain.remove(item));
}

OSTRANE_TEST_MAIN(TestSecretServiceKeychain)
#include "tst_SecretServiceKeychain.moc"
