#include "foundation/models/KeyedListModel.h"

#include <algorithm>

namespace ostrane {

namespace {

QList<int> sortedRoles(const QHash<int, QByteArray> &names)
{
    QList<int> roles = names.keys();
    std::sort(roles.begin(), roles.end());
    return roles;
}

} // namespace

QList<QVariant> KeyedListModel::rowValues(int row) const
{
    const QModelIndex at = index(row);
    QList<QVariant> values;
    for (const int role : sortedRoles(roleNames()))
        values.append(data(at, role));
    return values;
}

void KeyedListModel::announceChanges(int row, const QList<QVariant> &before)
{
    const QModelIndex at = index(row);
    const QList<int> roles = sortedRoles(roleNames());
    QList<int> changed;
    for (qsizetype i = 0; i < roles.size(); ++i) {
        if (data(at, roles[i]) != before.value(i))
            changed.append(roles[i]);
    }
    if (!changed.isEmpty())
        Q_EMIT dataChanged(at, at, changed);
}

} // namespace ostrane
