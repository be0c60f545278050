#pragma once

#include <utility>

namespace ostrane {

/// The store setter's one step: assigns and reports whether the value really changed, so the
/// change signal fires only then.
///
///     void CallStore::setMuted(bool muted)
///     {
///         if (assignIfChanged(m_muted, muted))
///             Q_EMIT mutedChanged();
///     }
template<typename T, typename U>
bool assignIfChanged(T &member, U &&value)
{
    if (member == value)
        return false;
    member = std::forward<U>(value);
    return true;
}

} // namespace ostrane
