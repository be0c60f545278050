#include "foundation/core/CancellationToken.h"

namespace ostrane {

CancellationToken::CancellationToken()
    : m_state(std::make_shared<State>())
{
}

void CancellationToken::cancel() const
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    // Callbacks may drop the last other copy of the token; keep the state alive while they run.
    const auto keep = m_state;
    auto callbacks = std::move(keep->callbacks);
    keep->callbacks.clear();
    for (auto &callback : callbacks)
        callback();
}

void CancellationToken::onCancel(std::function<void()> callback) const
{
    if (m_state->cancelled)
        callback();
    else
        m_state->callbacks.push_back(std::move(callback));
}

} // namespace ostrane
