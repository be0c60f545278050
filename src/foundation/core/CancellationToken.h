#pragma once

#include "foundation/core/Errors.h"

#include <functional>
#include <memory>
#include <vector>

namespace ostrane {

/// A shared flag through which the owner of a task asks it to stop. QCoro tasks cannot be
/// cancelled from outside, so a task that can be superseded takes a token by value and calls
/// throwIfCancelled() after every co_await. Main thread only.
class CancellationToken
{
public:
    CancellationToken();

    /// Sets the flag and runs the callbacks registered so far, once.
    void cancel() const;
    bool isCancelled() const { return m_state->cancelled; }
    void throwIfCancelled() const
    {
        if (m_state->cancelled)
            throw CancelledError();
    }
    /// Runs callback at cancellation, or at once when already cancelled.
    void onCancel(std::function<void()> callback) const;

private:
    struct State {
        bool cancelled = false;
        std::vector<std::function<void()>> callbacks;
    };
    std::shared_ptr<State> m_state;
};

} // namespace ostrane
