/*
 * Compares a row's role values before and after a change, and joins neighbouring rows with equal
 * role lists into one dataChanged signal.
 */
#include "foundation/models/KeyedListModel.h"

#include <algorithm>

namespace ostrane {

const QList<int> &KeyedListModel::allRoles() const
{
    if (m_roles.isEmpty()) {
        m_roles = roleNames().keys();
        // Hash order is unspecified; the sorted, cached list lets changedRoles() match values from
        // rowValues() by position.
        std::sort(m_roles.begin(), m_roles.end());
    }
    return m_roles;
}

QList<QVariant> KeyedListModel::rowValues(int row) const
{
    const QModelIndex at = index(row);
    QList<QVariant> values;
    for (const int role : allRoles())
        values.append(data(at, role));
    return values;
}

QList<int> KeyedListModel::changedRoles(int row, const QList<QVariant> &before) const
{
    const QModelIndex at = index(row);
    const QList<int> &roles = allRoles();
    QList<int> changed;
    for (qsizetype i = 0; i < roles.size(); ++i) {
        if (data(at, roles[i]) != before.value(i))
            changed.append(roles[i]);
    }
    return changed;
}

void KeyedListModel::ChangedRuns::add(int row, QList<int> roles)
{
    // Rows 3 and 4 with equal roles form one run; row 6 then sends it and starts another.
    if (m_first >= 0 && row == m_last + 1 && roles == m_roles) {
        m_last = row;
        return;
    }
    flush();
    m_first = m_last = row;
    m_roles = std::move(roles);
}

void KeyedListModel::ChangedRuns::flush()
{
    if (m_first < 0)
        return;
    Q_EMIT m_model->dataChanged(m_model->index(m_first), m_model->index(m_last), m_roles);
    // Marks the run as sent, so the destructor's flush doesn't announce it again.
    m_first = m_last = -1;
}

} // namespace ostrane
