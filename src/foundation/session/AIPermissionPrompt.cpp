/*
 * Suspends an asking coroutine on a Completion shared with its queue entry until the question is
 * answered or dropped. One question at a time is pending; later ones line up in m_waiting, which
 * is filled only while a question is pending, and answer() moves the first of them up. Whoever
 * takes a question away changes the queue first and completes it last, because completing resumes
 * the asker on the same call stack, where its code may call back into the prompt.
 */
#include "foundation/session/AIPermissionPrompt.h"

#include "foundation/core/Errors.h"

namespace ostrane {

/// The asker's side of one question: the choice once given, and the suspended asker.
class AIPermissionPrompt::Completion
{
public:
    void complete(std::optional<bool> choice)
    {
        m_choice = choice;
        m_done = true;
        // A slot on pendingChanged may answer while ask() is still emitting. No asker is suspended
        // then, and await_ready() later finds the question done.
        if (m_waiter)
            std::exchange(m_waiter, {}).resume();
    }

    bool done() const { return m_done; }
    void suspend(std::coroutine_handle<> waiter) { m_waiter = waiter; }
    /// The choice; CancelledError when the prompt went away unanswered.
    bool choice() const
    {
        if (!m_choice)
            throw CancelledError();
        return *m_choice;
    }

private:
    std::optional<bool> m_choice;
    bool m_done = false;
    std::coroutine_handle<> m_waiter;
};

class AIPermissionPrompt::Awaiter
{
public:
    explicit Awaiter(std::shared_ptr<Completion> completion)
        : m_completion(std::move(completion))
    {
    }
    bool await_ready() const noexcept { return m_completion->done(); }
    void await_suspend(std::coroutine_handle<> waiter) { m_completion->suspend(waiter); }
    bool await_resume() const { return m_completion->choice(); }

private:
    std::shared_ptr<Completion> m_completion;
};

AIPermissionPrompt::AIPermissionPrompt(QObject *parent)
    : QObject(parent)
{
}

AIPermissionPrompt::~AIPermissionPrompt()
{
    // Both are emptied first, so an asker resumed below finds no open question here.
    std::optional<Entry> pending = std::exchange(m_pending, std::nullopt);
    const QList<Entry> waiting = std::exchange(m_waiting, {});
    if (pending)
        pending->completion->complete(std::nullopt);
    for (const Entry &entry : waiting)
        entry.completion->complete(std::nullopt);
}

QCoro::Task<bool> AIPermissionPrompt::ask(QList<AIDisclosure> permissions, QUuid session)
{
    auto completion = std::make_shared<Completion>();
    Entry entry{Ask{QUuid::createUuid(), std::move(permissions), session}, completion};
    if (!m_pending) {
        m_pending = std::move(entry);
        Q_EMIT pendingChanged();
    } else {
        m_waiting.append(std::move(entry));
        Q_EMIT waitingChanged();
    }
    // Only the completion is touched after this point, never the prompt.
    co_return co_await Awaiter(std::move(completion));
}

void AIPermissionPrompt::answer(bool allowed)
{
    if (!m_pending)
        return;
    // Held separately, because the entry it came from is reset or overwritten before the asker is
    // completed.
    const std::shared_ptr<Completion> answered = m_pending->completion;
    if (m_waiting.isEmpty()) {
        m_pending.reset();
    } else {
        m_pending = m_waiting.takeFirst();
        Q_EMIT waitingChanged();
    }
    Q_EMIT pendingChanged();
    // The question has left the queue before its asker resumes, so it is answered only once.
    answered->complete(allowed);
}

void AIPermissionPrompt::forgetOtherSessions(const QUuid &session)
{
    QList<std::shared_ptr<Completion>> forgotten;
    const auto other = [&](const Entry &entry) { return entry.ask.session != session; };
    for (const Entry &entry : std::as_const(m_waiting)) {
        if (other(entry))
            forgotten.append(entry.completion);
    }
    // Example for session B with A's question pending and one of A and one of B waiting: A's
    // waiting question is removed, A's pending one goes too, and B's becomes pending, leaving
    // nothing waiting.
    const qsizetype waitingBefore = m_waiting.size();
    m_waiting.removeIf(other);
    const bool pendingGone = m_pending && other(*m_pending);
    if (pendingGone) {
        // The pending question is the oldest, so putting it in front ends the askers in the order
        // they came.
        forgotten.prepend(m_pending->completion);
        m_pending.reset();
        if (!m_waiting.isEmpty())
            m_pending = m_waiting.takeFirst();
    }
    if (m_waiting.size() != waitingBefore || pendingGone)
        Q_EMIT waitingChanged();
    if (pendingGone)
        Q_EMIT pendingChanged();
    // The questions have left the queue before their askers resume.
    for (const auto &completion : forgotten)
        completion->complete(std::nullopt);
}

void AIPermissionPrompt::registerPresenter(const QUuid &presenter)
{
    // Registering again moves a presenter to the end, making it the last one registered.
    m_presenters.removeAll(presenter);
    m_presenters.append(presenter);
    Q_EMIT presentersChanged();
}

void AIPermissionPrompt::unregisterPresenter(const QUuid &presenter)
{
    if (m_presenters.removeAll(presenter) > 0)
        Q_EMIT presentersChanged();
}

QList<AIPermissionPrompt::Ask> AIPermissionPrompt::waiting() const
{
    QList<Ask> asks;
    for (const Entry &entry : m_waiting)
        asks.append(entry.ask);
    return asks;
}

} // namespace ostrane
