/*
 * Maps each role to a field of a dial-in row, under the names QML reads.
 */
#include "phone/side/DialInRowsModel.h"

namespace ostrane {

QVariant DialInRowsModel::data(const QModelIndex &index, int role) const
{
    const CallerSide::DialInRow *row = rowAt(index);
    // No row gives an invalid QVariant, as does an unknown role.
    if (!row)
        return {};
    switch (role) {
    case DialInIdRole:
        return row->id;
    case TextRole:
        return row->text;
    default:
        return {};
    }
}

QHash<int, QByteArray> DialInRowsModel::roleNames() const
{
    return {{DialInIdRole, "dialInId"}, {TextRole, "text"}};
}

} // namespace ostrane
