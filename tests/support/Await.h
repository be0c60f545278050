#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>

namespace ostrane::test {

/// Runs the event loop until the task finishes and returns its result or rethrows its error.
/// Unlike QCoro::waitFor of QCoro 0.8, it also returns for a task that finished before it was
/// awaited. Fails the wait with std::runtime_error after timeoutMs.
template<typename T>
T await(QCoro::Task<T> task, int timeoutMs = 20000)
{
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = runner();
    const QDeadlineTimer deadline(timeoutMs);
    // processEvents() with a time limit never sleeps (it drops WaitForMoreEvents) and would spin
    // a core while the other end works; this sleeps until an event comes, the timer bounding
    // each sleep so that the deadline is seen.
    QTimer wake;
    wake.start(50);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!done)
        throw std::runtime_error("test::await timed out");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace ostrane::test
