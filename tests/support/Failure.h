#pragma once

#include "support/Await.h"

#include <exception>
#include <optional>

namespace ostrane::test {

/// Runs the task to its end and returns what it threw, or null when it succeeded.
template<typename T>
std::exception_ptr failureOf(QCoro::Task<T> task, int timeoutMs = 20000)
{
    try {
        await(std::move(task), timeoutMs);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

/// The thrown error as E, or none when nothing was thrown or it was another type.
template<typename E>
std::optional<E> errorAs(const std::exception_ptr &failure)
{
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const E &error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace ostrane::test
