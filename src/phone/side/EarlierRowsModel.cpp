/*
 * Maps each role to a field of an earlier call or text, under the names QML reads.
 */
#include "phone/side/EarlierRowsModel.h"

namespace ostrane {

QVariant EarlierRowsModel::data(const QModelIndex &index, int role) const
{
    const CallerSide::EarlierRow *row = rowAt(index);
    // No row gives an invalid QVariant, as does an unknown role.
    if (!row)
        return {};
    switch (role) {
    case ItemIdRole:
        return row->id;
    case TitleRole:
        return row->title;
    case DayRole:
        return row->day;
    default:
        return {};
    }
}

QHash<int, QByteArray> EarlierRowsModel::roleNames() const
{
    return {{ItemIdRole, "itemId"}, {TitleRole, "title"}, {DayRole, "day"}};
}

} // namespace ostrane
