#pragma once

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
/// result() and hands it to the call's _finish function. When the deadline passes the
/// cancellable is cancelled: the call in flight finishes at once with G_IO_ERROR_CANCELLED and
/// later ones fail the same way. A call may finish after this object is gone (a cancelled call
/// still calls back): its callback then only frees its guard. Main thread.
class SecretServiceCalls : public QObject
{
    Q_OBJECT

public:
    explicit SecretServiceCalls(std::chrono::milliseconds deadline);
    ~SecretServiceCalls() override;

    GCancellable *cancellable() const { return m_cancellable; }
    /// The callback data of the next call.
    void *expect();
    /// The callback every call takes.
    static void finish(GObject *source, GAsyncResult *result, void *data);
    /// The next call's result, owned by this object until the next expect().
    QCoro::Task<GAsyncResult *> result();
    /// Throws KeychainError for a call that failed (error set, taken over here): the deadline's
    /// text when the deadline cancelled it, else the service's message.
    void check(GError *error, const char *operation) const;

Q_SIGNALS:
    void finished();

private:
    void take(GAsyncResult *result);

    GCancellable *m_cancellable;
    GAsyncResult *m_result = nullptr;
    QTimer m_deadline;
    bool m_timedOut = false;
};

} // namespace ostrane
