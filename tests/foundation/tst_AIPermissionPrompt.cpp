/*
 * Checks a prompt that keeps one question open and queues the others behind it in arrival order.
 * Each Asker starts a coroutine that suspends inside ask(), so building several in a row fills the
 * queue, and answer() resumes the front one before it returns. The tests read results right after
 * each call, without turning the event loop, and so depend on that synchronous hand-over.
 */
#include "foundation/core/Errors.h"
#include "foundation/session/AIPermissionPrompt.h"

#include "support/Failure.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Only the scope differs between calls, so a test can tell by it which question is pending.
QList<AIDisclosure> disclosures(const QString &scope)
{
    return {AIDisclosure{scope,
                         u"account"_qs,
                         u"1"_qs,
                         u"Title"_qs,
                         {u"Body"_qs},
                         std::nullopt,
                         u"Allow"_qs,
                         u"Not now"_qs,
                         {u"Processor"_qs}}};
}

/// Starts an ask and records its answer (or its cancellation) when it comes.
struct Asker {
    // Empty until the ask resolves, which keeps "not answered yet" apart from a refusal (false).
    std::optional<bool> answer;
    bool cancelled = false;
    // Declared last because the coroutine starts running while this member is initialized and may
    // write the two fields above, whose initializers must have run by then.
    QCoro::Task<> task;

    Asker(AIPermissionPrompt &prompt, const QString &scope)
        : task(run(prompt.ask(disclosures(scope))))
    {
    }
    QCoro::Task<> run(QCoro::Task<bool> ask)
    {
        try {
            answer = co_await std::move(ask);
        } catch (const CancelledError &) {
            cancelled = true;
        }
    }
};

} // namespace

class TestAIPermissionPrompt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void asksOneAtATimeInArrivalOrder();
    void answerWithoutQuestionDoesNothing();
    void presentersKeepTheirOrder();
    void openQuestionsEndWithThePrompt();
};

void TestAIPermissionPrompt::asksOneAtATimeInArrivalOrder()
{
    AIPermissionPrompt prompt;
    QSignalSpy pendingChanged(&prompt, &AIPermissionPrompt::pendingChanged);
    Asker first(prompt, u"a"_qs);
    Asker second(prompt, u"b"_qs);
    Asker third(prompt, u"c"_qs);
    QCOMPARE(prompt.pending()->permissions.constFirst().scope, u"a"_qs);
    QCOMPARE(prompt.waiting().size(), 2);
    // One signal for three asks: only the first changed what is pending, the other two just joined
    // the queue.
    QCOMPARE(pendingChanged.size(), 1);

    prompt.answer(true);
    QCOMPARE(first.answer, true);
    QVERIFY(!second.answer);
    QCOMPARE(prompt.pending()->permissions.constFirst().scope, u"b"_qs);
    QCOMPARE(pendingChanged.size(), 2); // straight from one question to the next

    // Each answer goes to whatever is in front at that moment: false to b, then true to c.
    prompt.answer(false);
    prompt.answer(true);
    QCOMPARE(second.answer, false);
    QCOMPARE(third.answer, true);
    QVERIFY(!prompt.hasPending());
    QVERIFY(prompt.waiting().isEmpty());
}

void TestAIPermissionPrompt::answerWithoutQuestionDoesNothing()
{
    AIPermissionPrompt prompt;
    QSignalSpy pendingChanged(&prompt, &AIPermissionPrompt::pendingChanged);
    prompt.answer(true);
    QCOMPARE(pendingChanged.size(), 0);
    Asker late(prompt, u"a"_qs); // an earlier answer is not kept for a later question
    QVERIFY(!late.answer);
}

void TestAIPermissionPrompt::presentersKeepTheirOrder()
{
    AIPermissionPrompt prompt;
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    prompt.registerPresenter(a);
    prompt.registerPresenter(a);
    QCOMPARE(prompt.presenters(), QList<QUuid>{a});
    prompt.registerPresenter(b);
    // Registering again moves an entry to the end: [a, b] becomes [b, a].
    prompt.registerPresenter(a);
    QCOMPARE(prompt.presenters(), (QList<QUuid>{b, a}));
    prompt.unregisterPresenter(a);
    QCOMPARE(prompt.presenters(), QList<QUuid>{b});
    // Attached only now, so that it counts nothing but the removal of an unknown id.
    QSignalSpy changed(&prompt, &AIPermissionPrompt::presentersChanged);
    prompt.unregisterPresenter(QUuid::createUuid());
    QCOMPARE(changed.size(), 0);
}

void TestAIPermissionPrompt::openQuestionsEndWithThePrompt()
{
    auto prompt = std::make_unique<AIPermissionPrompt>();
    Asker pending(*prompt, u"a"_qs);
    Asker waiting(*prompt, u"b"_qs);
    // Both the open question and the queued one must have ended by the time the destructor
    // returns.
    prompt.reset();
    QVERIFY(pending.cancelled);
    QVERIFY(waiting.cancelled);
}

OSTRANE_TEST_MAIN(TestAIPermissionPrompt)
#include "tst_AIPermissionPrompt.moc"
