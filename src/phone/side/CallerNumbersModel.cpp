/*
 * Maps each role to a field of a number row, so that QML can read the rows by the names in
 * roleNames().
 */
#include "phone/side/CallerNumbersModel.h"

namespace ostrane {

QVariant CallerNumbersModel::data(const QModelIndex &index, int role) const
{
    const CallerSide::NumberRow *row = rowAt(index);
    // Without a row the answer is an invalid QVariant, as for an unknown role.
    if (!row)
        return {};
    switch (role) {
    case NumberIdRole:
        return row->id;
    case LabelRole:
        return row->label;
    case NumberRole:
        return row->number;
    case OnThisCallRole:
        return row->onThisCall;
    default:
        return {};
    }
}

QHash<int, QByteArray> CallerNumbersModel::roleNames() const
{
    return {{NumberIdRole, "numberId"}, {LabelRole, "label"}, {NumberRole, "number"}, {OnThisCallRole, "onThisCall"}};
}

} // namespace ostrane
