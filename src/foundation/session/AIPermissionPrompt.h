#pragma once

#include "foundation/records/AIDisclosure.h"

#include <QList>
#include <QObject>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <memory>
#include <optional>

namespace ostrane {

/// The queue of questions that ask the person to allow AI processing, between the requests
/// that the server refused for want of consent (they ask() and wait) and the presenter on
/// screen (it shows pending() and calls answer()). Questions are asked one at a time, in the
/// order they came; only answer() completes one, there is no time-out. One per session, made
/// with it and never reset. Main thread.
class AIPermissionPrompt : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the session")
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY pendingChanged)
    Q_PROPERTY(QUuid pendingId READ pendingId NOTIFY pendingChanged)

public:
    /// One question: the disclosures the server asked to be accepted, in its order.
    struct Ask {
        QUuid id;
        QList<AIDisclosure> permissions;
        /// The identity of the session whose request raised it; only that session answers it.
        QUuid session;
        bool operator==(const Ask &other) const { return id == other.id; }
    };

    explicit AIPermissionPrompt(QObject *parent = nullptr);
    /// Questions still open end their askers with CancelledError.
    ~AIPermissionPrompt() override;

    /// Queues a question with these (non-empty) disclosures and waits for the answer: true
    /// when the person allowed AI processing.
    QCoro::Task<bool> ask(QList<AIDisclosure> permissions, QUuid session = {});
    /// Takes every question raised by another session than `session` off the queue, unanswered:
    /// their askers end with CancelledError. Nobody else is shown or answers them.
    void forgetOtherSessions(const QUuid &session);
    /// Answers the pending question and makes the next waiting one pending; nothing when no
    /// question is pending.
    Q_INVOKABLE void answer(bool allowed);

    /// A presenter came on screen; the last one registered shows the sheet.
    Q_INVOKABLE void registerPresenter(const QUuid &presenter);
    Q_INVOKABLE void unregisterPresenter(const QUuid &presenter);

    std::optional<Ask> pending() const { return m_pending ? std::optional<Ask>(m_pending->ask) : std::nullopt; }
    bool hasPending() const { return m_pending.has_value(); }
    QUuid pendingId() const { return m_pending ? m_pending->ask.id : QUuid(); }
    QList<Ask> waiting() const;
    const QList<QUuid> &presenters() const { return m_presenters; }

Q_SIGNALS:
    void pendingChanged();
    void waitingChanged();
    void presentersChanged();

private:
    class Completion;
    class Awaiter;
    struct Entry {
        Ask ask;
        std::shared_ptr<Completion> completion;
    };

    std::optional<Entry> m_pending;
    QList<Entry> m_waiting;
    QList<QUuid> m_presenters;
};

} // namespace ostrane
