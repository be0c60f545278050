#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>

namespace ostrane {

/// Awaits one emission of a signal, or the time-out, or the sender's end:
/// `if (!co_await SignalWait(peer, &X::y, 5s))`.
/// Resumes the waiting coroutine by a queued call, never from inside the emission, so the
/// coroutine may destroy the sender or the waiter. Gives true when the signal came.
class SignalWait
{
public:
    template<typename Sender, typename Signal>
    SignalWait(Sender *sender, Signal signal, std::chrono::milliseconds timeout)
        : m_state(std::make_shared<State>())
    {
        const std::weak_ptr<State> weak = m_state;
        m_state->self = weak;
        m_state->connection = QObject::connect(sender, signal, QCoreApplication::instance(), [weak](auto &&...) {
            if (const auto state = weak.lock())
                state->finish(true);
        });
        // A sender that goes away will not emit: the wait ends at once, without the signal.
        m_state->destroyed = QObject::connect(sender, &QObject::destroyed, QCoreApplication::instance(), [weak] {
            if (const auto state = weak.lock())
                state->finish(false);
        });
        m_state->timer.setSingleShot(true);
        m_state->timer.setInterval(timeout);
        QObject::connect(&m_state->timer, &QTimer::timeout, [weak] {
            if (const auto state = weak.lock())
                state->finish(false);
        });
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_state->handle = handle;
        m_state->timer.start();
    }
    bool await_resume() const noexcept { return m_state->fired; }

private:
    struct State {
        std::coroutine_handle<> handle;
        QMetaObject::Connection connection;
        QMetaObject::Connection destroyed;
        QTimer timer;
        bool fired = false;
        bool done = false;
        std::weak_ptr<State> self;

        void finish(bool signalled)
        {
            if (done || !handle)
                return;
            done = true;
            fired = signalled;
            timer.stop();
            QObject::disconnect(connection);
            QObject::disconnect(destroyed);
            // The awaiter lives in the coroutine's frame: a frame destroyed meanwhile is not resumed.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weak = self, h = handle] {
                    if (weak.lock())
                        h.resume();
                },
                Qt::QueuedConnection);
        }
    };
    std::shared_ptr<State> m_state;
};

} // namespace ostrane
