/*
 * Holds one list of parked calls, replaced whole by each write, and looks calls up by slot.
 */
#include "team/store/ParkedCallsStore.h"

#include "foundation/core/AssignIfChanged.h"

#include <algorithm>

namespace ostrane {

ParkedCallsStore::ParkedCallsStore(QObject *parent)
    : QObject(parent)
{
}

ParkedCallsStore::~ParkedCallsStore() = default;

void ParkedCallsStore::setRows(QList<ParkedCall> rows)
{
    if (assignIfChanged(m_rows, std::move(rows)))
        Q_EMIT rowsChanged();
}

std::optional<ParkedCall> ParkedCallsStore::callInSlot(qint64 slot) const
{
    const auto found =
        std::find_if(m_rows.cbegin(), m_rows.cend(), [slot](const ParkedCall &call) { return call.slot == slot; });
    // No call in the slot gives none. A match is returned as a copy, so it stays valid after
    // setRows() replaces the list.
    if (found == m_rows.cend())
        return std::nullopt;
    return *found;
}

} // namespace ostrane
