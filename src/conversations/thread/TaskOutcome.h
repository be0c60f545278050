#pragma once

#include <QCoro/QCoroTask>

#include <exception>

namespace ostrane {

/// How a change ended: its failure, or a null pointer when it succeeded.
struct TaskOutcome {
    std::exception_ptr failure;
};

/// Runs `work` to its end and tells how it ended. For a view that words the failure itself.
inline QCoro::Task<TaskOutcome> outcomeOf(QCoro::Task<> work)
{
    try {
        co_await std::move(work);
    } catch (...) {
        co_return TaskOutcome{std::current_exception()};
    }
    // An empty exception_ptr, not an exception left unthrown; the check takes no co_return for a return.
    co_return TaskOutcome{}; // NOLINT(bugprone-throw-keyword-missing)
}

} // namespace ostrane
