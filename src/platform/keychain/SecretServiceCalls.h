#pragma once

#include "foundation/keychain/KeychainPromptWatch.h"

#include <QLoggingCategory>
#include <QObject>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <gio/gio.h>

#include <chrono>

Q_DECLARE_LOGGING_CATEGORY(lcKeychain)

namespace ostrane {

/// A chain of asynchronous libsecret calls under one deadline of ours. Each call takes
/// cancellable() and, as its callback and data, finish and expect(); a coroutine then awaits
/// result() and hands it to the call's _finish function.
///
/// The service's own answers have `answerDeadline`. While the service shows the person a
/// question (promptShown() to promptGone(), told by the service's connection,
/// SecretServicePrompts), the wait is the person's and has `promptDeadline`; the watch hears of
/// it, and its cancellation takes the question away. When a deadline passes or the watch is
/// cancelled, the cancellable is cancelled and result() throws at once, whether or not the call
/// in flight comes back. A call may finish after this object is gone (a cancelled call still
/// calls back): its callback then only frees its guard. Main thread.
class SecretServiceCalls : public QObject
{
    Q_OBJECT

public:
    SecretServiceCalls(std::chrono::milliseconds answerDeadline, std::chrono::milliseconds promptDeadline,
                       KeychainPromptWatch watch = {});
    ~SecretServiceCalls() override;

    GCancellable *cancellable() const { return m_cancellable; }
    /// The callback data of the next call.
    void *expect();
    /// The callback every call takes.
    static void finish(GObject *source, GAsyncResult *result, void *data);
    /// The next call's result, owned by this object until the next expect(). Throws KeychainError
    /// (NoAnswer, or NotUnlocked for a question left unanswered) when a deadline passed,
    /// CancelledError when the watch was cancelled.
    QCoro::Task<GAsyncResult *> result();
    /// Throws KeychainError for a call that failed (error set, taken over here): NotUnlocked when
    /// the person dismissed the question, else the service's message.
    void check(GError *error, const char *operation) const;

    /// The service asks the person: the person's deadline runs until promptGone().
    void promptShown();
    void promptGone(bool dismissed);
    /// Ends the wait as the watch's cancellation does: the question is taken away.
    void end() { stop(End::Cancelled); }

Q_SIGNALS:
    void finished();

private:
    enum class End { None, TimedOut, Cancelled };

    void take(GAsyncResult *result);
    void stop(End end);
    void tellPrompting(bool shown);

    GCancellable *m_cancellable;
    GAsyncResult *m_result = nullptr;
    QTimer m_deadline;
    std::chrono::milliseconds m_answerDeadline;
    std::chrono::milliseconds m_promptDeadline;
    KeychainPromptWatch m_watch;
    End m_end = End::None;
    bool m_prompting = false;
    bool m_timedOutPrompting = false;
    bool m_dismissed = false;
};

} // namespace ostrane
