/*
 * Bridges GLib's callbacks to coroutines, one call at a time. expect() drops the previous result
 * and makes the callback data, finish() unpacks it and passes the answer to take(), and result()
 * wakes to return it or throw. One timer, switched between two lengths, and the watch's
 * cancellation both lead to stop(), which keeps the first reason to end. After that, late answers
 * are dropped and result() throws.
 */
#include "platform/keychain/SecretServiceCalls.h"

#include "foundation/keychain/KeychainStore.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

#include <memory>

Q_LOGGING_CATEGORY(lcKeychain, "ostrane.platform.keychain")

namespace ostrane {

SecretServiceCalls::SecretServiceCalls(std::chrono::milliseconds answerDeadline,
                                       std::chrono::milliseconds promptDeadline, KeychainPromptWatch watch)
    : m_cancellable(g_cancellable_new())
    , m_answerDeadline(answerDeadline)
    , m_promptDeadline(promptDeadline)
    , m_watch(std::move(watch))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // Kept apart from m_prompting, which the cancelled prompt may have cleared by the time
        // result() asks.
        m_timedOutPrompting = m_prompting;
        stop(End::TimedOut);
    });
    m_deadline.start(m_answerDeadline);
    // The guarded pointer makes a cancellation after this object's destruction do nothing.
    m_watch.cancellation.onCancel([self = QPointer(this)] {
        if (self)
            self->stop(End::Cancelled);
    });
}

SecretServiceCalls::~SecretServiceCalls()
{
    // A watch that was told of a prompt also hears that it is over when the calls are abandoned
    // midway.
    tellPrompting(false);
    g_cancellable_cancel(m_cancellable);
    g_object_unref(m_cancellable);
    if (m_result)
        g_object_unref(m_result);
}

void *SecretServiceCalls::expect()
{
    if (m_result)
        g_object_unref(std::exchange(m_result, nullptr));
    // finish() frees this, so each pointer belongs to exactly one call.
    return new QPointer<SecretServiceCalls>(this);
}

void SecretServiceCalls::finish(GObject *source, GAsyncResult *result, void *data)
{
    Q_UNUSED(source);
    const std::unique_ptr<QPointer<SecretServiceCalls>> calls(static_cast<QPointer<SecretServiceCalls> *>(data));
    if (*calls)
        (*calls)->take(result);
}

void SecretServiceCalls::take(GAsyncResult *result)
{
    if (m_end != End::None)
        return; // the wait already ended: this is the cancelled call coming back
    // The callback only borrows the result; the reference keeps it alive until the coroutine has
    // resumed and passed it on.
    m_result = G_ASYNC_RESULT(g_object_ref(result));
    Q_EMIT finished();
}

void SecretServiceCalls::stop(End end)
{
    if (m_end != End::None)
        return;
    m_end = end;
    m_deadline.stop();
    // A prompt that is up is dismissed by the library when its cancellable is cancelled. The
    // waiting coroutine resumes from the event loop, never inside this object's own handler or
    // a call that the cancellation finishes on the spot.
    g_cancellable_cancel(m_cancellable);
    QMetaObject::invokeMethod(this, &SecretServiceCalls::finished, Qt::QueuedConnection);
}

QCoro::Task<GAsyncResult *> SecretServiceCalls::result()
{
    // The answer may be in before the coroutine gets here. Its signal has then already gone out,
    // and waiting for another would last until the deadline.
    if (!m_result && m_end == End::None)
        co_await qCoro(this, &SecretServiceCalls::finished);
    if (m_end == End::Cancelled)
        throw CancelledError();
    if (m_end == End::TimedOut) {
        if (m_timedOutPrompting) {
            qCWarning(lcKeychain) << "the keyring's question was not answered within" << m_promptDeadline.count()
                                  << "ms";
            throw KeychainError(QStringLiteral("The keyring's question was not answered in time."),
                                KeychainError::Kind::NotUnlocked);
        }
        qCWarning(lcKeychain) << "the keyring gave no answer within" << m_answerDeadline.count() << "ms";
        throw KeychainError(QStringLiteral("The keyring did not answer in time."), KeychainError::Kind::NoAnswer);
    }
    co_return m_result;
}

void SecretServiceCalls::check(GError *error, const char *operation) const
{
    if (!error)
        return;
    // Owned before either throw, so both ways out free the error.
    const std::unique_ptr<GError, decltype(&g_error_free)> owned(error, &g_error_free);
    if (m_dismissed) {
        qCInfo(lcKeychain) << operation << "stopped: the person dismissed the keyring's question";
        throw KeychainError(QStringLiteral("The keyring's question was dismissed."), KeychainError::Kind::NotUnlocked);
    }
    // The message comes from the secret service; it names the failure, never the secret.
    qCWarning(lcKeychain) << operation << "failed:" << error->message;
    throw KeychainError(QStringLiteral("The keychain could not %1 the saved item (%2).")
                            .arg(QLatin1StringView(operation), QString::fromUtf8(error->message)));
}

void SecretServiceCalls::promptShown()
{
    // A prompt reported after the end must not restart the timer that stop() halted.
    if (m_end != End::None)
        return;
    qCInfo(lcKeychain) << "the keyring asks the person; waiting up to" << m_promptDeadline.count() << "ms";
    // Starting a running timer begins a new countdown, so the person gets the full time whatever
    // the service has used.
    m_deadline.start(m_promptDeadline);
    tellPrompting(true);
}

void SecretServiceCalls::promptGone(bool dismissed)
{
    // A later prompt that is answered does not clear an earlier dismissal; check() reads the flag
    // once the call's error arrives.
    m_dismissed = m_dismissed || dismissed;
    tellPrompting(false);
    if (m_end == End::None)
        m_deadline.start(m_answerDeadline); // the service's own answers again
}

void SecretServiceCalls::tellPrompting(bool shown)
{
    // Passes on changes only, so the destructor's call after promptGone() tells the watch nothing
    // twice.
    if (m_prompting == shown)
        return;
    m_prompting = shown;
    if (m_watch.prompting)
        m_watch.prompting(shown);
}

} // namespace ostrane
