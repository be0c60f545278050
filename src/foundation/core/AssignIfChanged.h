#pragma once

#include <QObject>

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

/// Stores a value and announces it through the owner's change signal: on a real change, or on
/// every write when `always` is set (values the views never compare, such as options or tasks).
///
///     storeAndAnnounce(this, m_offers, std::move(offers), &IncomingOffers::offersChanged, false);
template<typename Owner, typename T, typename U>
void storeAndAnnounce(Owner *owner, T &member, U &&value, void (Owner::*changed)(), bool always)
{
    if (always)
        member = std::forward<U>(value);
    else if (!assignIfChanged(member, std::forward<U>(value)))
        return;
    Q_EMIT(owner->*changed)();
}

} // namespace ostrane
