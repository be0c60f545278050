#include "dialer/lists/KeypadSlotState.h"

#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Follow.h"

namespace ostrane {

KeypadSlotState::KeypadSlotState(QObject *parent)
    : QObject(parent)
{
}

void KeypadSlotState::setStore(DialerListsStore *store)
{
    if (!follow(m_store, store, this, &KeypadSlotState::refresh, &DialerListsStore::recentsChanged,
                &DialerListsStore::peopleChanged, &DialerListsStore::groupsChanged, &DialerListsStore::contactsChanged))
        return;
    Q_EMIT storeChanged();
    refresh();
}

void KeypadSlotState::setText(const QString &text)
{
    if (!assignIfChanged(m_text, text))
        return;
    Q_EMIT textChanged();
    refresh();
}

void KeypadSlotState::refresh()
{
    const QList<Dialer::Entry> found =
        m_store && !m_text.isEmpty() ? m_store->matches(m_text, DialerListsStore::noLimit) : QList<Dialer::Entry>{};
    const QTimeZone zone = m_store ? m_store->zone() : accountZone(std::nullopt);
    m_matches.setEntries(found, zone);
    m_best.setEntries(found.mid(0, 1), zone);
    Q_EMIT bestChanged();
}

QString KeypadSlotState::moreText() const
{
    return m_matches.count() >= 2 ? QString::number(m_matches.count() - 1) + u" more\u2026"_qs : QString();
}

QString KeypadSlotState::bestNumber() const
{
    return m_matches.entryAt(0).value_or(Dialer::Entry{}).number;
}

QString KeypadSlotState::bestHelp() const
{
    const auto best = m_matches.entryAt(0);
    return best ? u"Call "_qs + best->title : QString();
}

QString KeypadSlotState::bestAccessibleName() const
{
    const auto best = m_matches.entryAt(0);
    if (!best)
        return {};
    return u"Call "_qs + best->title + (best->detail.isEmpty() ? QString() : u", "_qs + best->detail);
}

void KeypadSlotState::call(int row)
{
    if (const std::optional<Dialer::Entry> entry = m_matches.entryAt(row))
        Q_EMIT entryCalled(*entry);
}

} // namespace ostrane
