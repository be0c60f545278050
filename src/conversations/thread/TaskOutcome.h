#pragma once

#include <QCoro/QCoroTask>

#include <exception>

namespace ostrane {

/// Runs `work` to its end: its failure, or a null pointer when it succeeded. For a view that
/// words the failure itself.
inline QCoro::Task<std::exception_ptr> outcomeOf(QCoro::Task<> work)
{
    try {
        co_await std::move(work);
    } catch (...) {
        co_return std::current_exception();
    }
    co_return nullptr;
}

} // namespace ostrane
