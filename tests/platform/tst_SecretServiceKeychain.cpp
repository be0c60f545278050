#include "platform/keychain/SecretServiceKeychain.h"

#include "foundation/session/SessionStorage.h"
#include "support/Await.h"
#include "support/Failure.h"
#include "support/TestRegistry.h"
#include "support/platform/SilentSecretService.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QUuid>

using namespace std::chrono_literals;

using namespace ostrane;
namespace test = ostrane::test;

/// Runs against a real Secret Service on the test run's private session bus, and against one that
/// never answers.
class TestSecretServiceKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savesReadsAndDeletes();
    void operationsOnOneItemFinishInOrder();
    void itemsKeepTheAttributesOfEarlierBuilds();
    void aServiceThatNeverAnswersReadsAsLocked();
    void aSaveDoesNotWaitBehindAStuckRead();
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

/// secret-tool, the desktop's own client, with the attributes of an item of ours.
static QByteArray secretTool(const QStringList &command, const KeychainItem &item, const QByteArray &input = {})
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               command
                   + QStringList{QStringLiteral("user"), item.account, QStringLiteral("server"), item.service,
                                 QStringLiteral("type"), QStringLiteral("base64")});
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return "secret-tool failed: " + tool.readAllStandardError();
    return tool.readAllStandardOutput();
}

void TestSecretServiceKeychain::itemsKeepTheAttributesOfEarlierBuilds()
{
    // Sessions saved before this build (account in "user", service in "server", bytes in base64)
    // still restore, and what is saved now reads the same way.
    SecretServiceKeychain keychain;
    const KeychainItem item = freshItem();
    QCOMPARE(secretTool({QStringLiteral("store"), QStringLiteral("--label=earlier"), QStringLiteral("xdg:schema"),
                         QStringLiteral("org.qt.keychain")},
                        item, "eyJhIjoxfQ=="),
             QByteArray());
    QCOMPARE(test::await(keychain.read(item)), std::optional(QByteArray("{\"a\":1}")));
    test::await(keychain.write(item, QByteArray("{\"b\":2}")));
    QCOMPARE(secretTool({QStringLiteral("lookup")}, item), QByteArray("eyJiIjoyfQ=="));
    test::await(keychain.remove(item));
    QCOMPARE(test::await(keychain.read(item)), std::nullopt);
}

void TestSecretServiceKeychain::aServiceThatNeverAnswersReadsAsLocked()
{
    test::SilentSecretService silent;
    QVERIFY(silent.registered());
    auto keychain = std::make_shared<SecretServiceKeychain>(400ms, 400ms);
    const SessionStorage storage(keychain, freshItem());
    QElapsedTimer clock;
    clock.start();
    const auto failure = test::failureOf(storage.load());
    // Our deadline, not the library's D-Bus timeouts of about 25 s each, ends the wait, and the
    // start-up screen says what it says for a locked keychain.
    QVERIFY2(clock.elapsed() < 3000, QByteArray::number(clock.elapsed()).constData());
    QCOMPARE(test::errorAs<ValidationError>(failure),
             ValidationError(u"Unlock your device to restore your session."_qs));
    QVERIFY(!silent.calls().isEmpty());
}

void TestSecretServiceKeychain::aSaveDoesNotWaitBehindAStuckRead()
{
    test::SilentSecretService silent;
    QVERIFY(silent.registered());
    SecretServiceKeychain keychain(400ms, 400ms);
    const KeychainItem item = freshItem();
    std::optional<qsizetype> callsWhenReadGaveUp;
    auto reading = [&]() -> QCoro::Task<> {
        try {
            co_await keychain.read(item);
        } catch (const KeychainError &) {
            callsWhenReadGaveUp = silent.calls().size();
        }
    };
    auto read = reading();
    auto save = keychain.write(item, "session"); // queued behind the read on the same item
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(callsWhenReadGaveUp.has_value(), 3000);
    // The save's own calls reach the service as soon as the read gave up.
    QTRY_VERIFY_WITH_TIMEOUT(silent.calls().size() > *callsWhenReadGaveUp, 3000);
    const auto failure = test::failureOf(std::move(save));
    QVERIFY(test::errorAs<KeychainError>(failure));
    QVERIFY2(clock.elapsed() < 4000, QByteArray::number(clock.elapsed()).constData());
    test::await(std::move(read));
}

OSTRANE_TEST_MAIN(TestSecretServiceKeychain)
#include "tst_SecretServiceKeychain.moc"
