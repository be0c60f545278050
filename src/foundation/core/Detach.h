#pragma once

#include <QCoreApplication>

#include <QCoro/QCoroTask>

namespace ostrane {

/// Runs a task to its end with nothing waiting on it: a press that starts an operation whose
/// outcome the operation itself reports, a background save, a timer's step. The task outlives
/// whatever started it (a member coroutine guards `this` itself); its result, and a failure it
/// did not catch, are dropped. The one way to start such a task: a receiver given to
/// `QCoro::connect` guards only its continuation, never the task, so a task with no
/// continuation has nothing to tie to one.
template<typename T>
void detach(QCoro::Task<T> task)
{
    QCoro::connect(std::move(task), QCoreApplication::instance(), [] {});
}

} // namespace ostrane
