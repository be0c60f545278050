#include "platform/keychain/SecretServiceKeychain.h"

#include "foundation/session/SessionStorage.h"
#include "support/Await.h"
#include "support/Failure.h"
#include "support/TestRegistry.h"
#include "support/platform/SilentSecretService.h"
#include "support/platform/StandInSecretService.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QUuid>

using namespace std::chrono_literals;

using namespace ostrane;
namespace test = ostrane::test;

/// Runs against a real Secret Service on the test run's private session bus, against one that
/// never answers, and against a stand-in whose keyring asks the person before it stores or reads.
class TestSecretServiceKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savesReadsAndDeletes();
    void operationsOnOneItemFinishInOrder();
    void itemsKeepTheAttributesOfEarlierBuilds();
    void aServiceThatNeverAnswersReadsAsLocked();
    void aSaveDoesNotWaitBehindAStuckRead();
    void theKeyringsQuestionWaitsForThePerson_data();
    void theKeyringsQuestionWaitsForThePerson();
    void aQuestionThePersonDismissesFailsAtOnce_data();
    void aQuestionThePersonDismissesFailsAtOnce();
    void aQuestionLeftUnansweredIsTakenAway_data();
    void aQuestionLeftUnansweredIsTakenAway();
};

using Keyring = test::StandInSecretService::Keyring;
using Answer = test::StandInSecretService::Answer;

namespace {

/// The service's own answers get a short deadline here; the person answers long after it.
constexpr auto kShortAnswer = 300ms;
constexpr auto kPersonAnswers = 1200ms;

/// What an operation's watch heard: true when the question showed, false when it went.
struct PromptLog {
    QList<bool> told;
    CancellationToken cancellation;
    KeychainPromptWatch watch()
    {
        return {cancellation, [this](bool shown) { told.append(shown); }};
    }
};

} // namespace

static KeychainItem freshItem()
{
    return keychainBaseQuery(QStringLiteral("app.ostrane.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

/// One operation of a table row on a keychain whose stand-in keyring asks the person: a save, or
/// a read of an item that was saved before the keyring locked.
class PromptedOperation
{
public:
    PromptedOperation(Keyring keyring, bool read)
        : m_keyring(keyring)
        , m_read(read)
    {
    }

    test::StandInSecretService &keyring() { return m_keyring; }
    const KeychainItem &item() const { return m_item; }

    QCoro::Task<std::optional<QByteArray>> run(SecretServiceKeychain &keychain, KeychainPromptWatch watch)
    {
        if (!m_read) {
            co_await keychain.write(m_item, "session", std::move(watch));
            co_return std::nullopt;
        }
        co_return co_await keychain.read(m_item, std::move(watch));
    }

    /// Before the row's answer is set: the read's item is saved, then its keyring locks.
    bool prepare(SecretServiceKeychain &keychain)
    {
        if (!m_read)
            return true;
        test::await(keychain.write(m_item, "session"));
        m_keyring.lock();
        return m_keyring.promptsShown() == 0;
    }

private:
    test::StandInSecretService m_keyring;
    KeychainItem m_item = freshItem();
    bool m_read;
};

static void promptedRows()
{
    QTest::addColumn<Keyring>("keyring");
    QTest::addColumn<bool>("read");
    QTest::newRow("save on a first run: no keyring yet") << Keyring::Missing << false;
    QTest::newRow("save to a locked keyring") << Keyring::Locked << false;
    QTest::newRow("read of a locked item") << Keyring::Unlocked << true;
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
    QCOMPARE(test::errorAs<KeychainError>(failure)->kind(), KeychainError::Kind::NoAnswer);
    QVERIFY2(clock.elapsed() < 4000, QByteArray::number(clock.elapsed()).constData());
    test::await(std::move(read));
}

void TestSecretServiceKeychain::theKeyringsQuestionWaitsForThePerson_data()
{
    promptedRows();
}

void TestSecretServiceKeychain::theKeyringsQuestionWaitsForThePerson()
{
    QFETCH(Keyring, keyring);
    QFETCH(bool, read);
    PromptedOperation operation(keyring, read);
    QVERIFY(operation.keyring().registered());
    SecretServiceKeychain keychain(kShortAnswer, 20s);
    QVERIFY(operation.prepare(keychain));
    operation.keyring().answerPrompts(Answer::Accept, kPersonAnswers);
    PromptLog log;
    QElapsedTimer clock;
    clock.start();
    const std::optional<QByteArray> value = test::await(operation.run(keychain, log.watch()));
    // The person answered long after the service's own deadline, and the operation went on.
    QVERIFY2(clock.elapsed() >= kPersonAnswers.count(), QByteArray::number(clock.elapsed()).constData());
    QCOMPARE(operation.keyring().promptsShown(), 1);
    QCOMPARE(operation.keyring().promptsTakenAway(), 0);
    QCOMPARE(log.told, (QList<bool>{true, false}));
    QCOMPARE(operation.keyring().secrets(), QList<QByteArray>{QByteArray("session").toBase64()});
    if (read)
        QCOMPARE(value, std::optional(QByteArray("session")));
    // The next start finds it, without a question.
    SecretServiceKeychain next(kShortAnswer, 20s);
    QCOMPARE(test::await(next.read(operation.item())), std::optional(QByteArray("session")));
    QCOMPARE(operation.keyring().promptsShown(), 1);
}

void TestSecretServiceKeychain::aQuestionThePersonDismissesFailsAtOnce_data()
{
    promptedRows();
}

void TestSecretServiceKeychain::aQuestionThePersonDismissesFailsAtOnce()
{
    QFETCH(Keyring, keyring);
    QFETCH(bool, read);
    PromptedOperation operation(keyring, read);
    SecretServiceKeychain keychain(kShortAnswer, 20s);
    QVERIFY(operation.prepare(keychain));
    operation.keyring().answerPrompts(Answer::Dismiss, 100ms);
    PromptLog log;
    QElapsedTimer clock;
    clock.start();
    const auto failure = test::failureOf(operation.run(keychain, log.watch()));
    const auto error = test::errorAs<KeychainError>(failure);
    QVERIFY(error);
    QCOMPARE(error->kind(), KeychainError::Kind::NotUnlocked);
    // At the dismissal, not at a deadline.
    QVERIFY2(clock.elapsed() < 3000, QByteArray::number(clock.elapsed()).constData());
    QCOMPARE(log.told, (QList<bool>{true, false}));
    QCOMPARE(operation.keyring().secrets().size(), read ? 1 : 0);
}

void TestSecretServiceKeychain::aQuestionLeftUnansweredIsTakenAway_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("the caller cancels") << u"cancel"_qs;
    // The application's event loop ends (or the keychain goes) with the question up.
    QTest::newRow("the keychain closes") << u"close"_qs;
    QTest::newRow("the person's deadline passes") << u"deadline"_qs;
}

void TestSecretServiceKeychain::aQuestionLeftUnansweredIsTakenAway()
{
    QFETCH(QString, ending);
    PromptedOperation operation(Keyring::Missing, false);
    operation.keyring().answerPrompts(Answer::Never, 0ms);
    SecretServiceKeychain keychain(kShortAnswer, ending == u"deadline" ? 1s : 20s);
    PromptLog log;
    auto running = operation.run(keychain, log.watch());
    QTRY_COMPARE(operation.keyring().promptsShown(), 1);
    if (ending == u"cancel")
        log.cancellation.cancel();
    if (ending == u"close") {
        auto queued = keychain.write(operation.item(), "later"); // waits for the first one's turn
        keychain.close();
        // Both ended before close() returned, and a later one ends at once.
        QVERIFY(running.isReady());
        QVERIFY(queued.isReady());
        auto later = keychain.read(operation.item());
        QVERIFY(later.isReady());
        QVERIFY(test::errorAs<CancelledError>(test::failureOf(std::move(later))));
        QVERIFY(test::errorAs<CancelledError>(test::failureOf(std::move(queued))));
    }
    const auto failure = test::failureOf(std::move(running));
    if (ending == u"deadline") {
        const auto error = test::errorAs<KeychainError>(failure);
        QVERIFY(error);
        QCOMPARE(error->kind(), KeychainError::Kind::NotUnlocked);
    } else {
        QVERIFY(test::errorAs<CancelledError>(failure));
    }
    // The keyring's window was closed, not left on the screen.
    QTRY_COMPARE(operation.keyring().promptsTakenAway(), 1);
    QCOMPARE(log.told, (QList<bool>{true, false}));
    QVERIFY(operation.keyring().secrets().isEmpty());
}

OSTRANE_TEST_MAIN(TestSecretServiceKeychain)
#include "tst_SecretServiceKeychain.moc"
