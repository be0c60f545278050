/*
 * Serves the e-mail rows to QML by role name, each with its place and problem, from the rows
 * KeyedRowsModel holds.
 */
#include "people/editor/EditorEmailsModel.h"

namespace ostrane {

QVariant EditorEmailsModel::data(const QModelIndex &index, int role) const
{
    const EditorEmailRow *row = rowAt(index);
    // An index that has no row gives an invalid QVariant.
    if (!row)
        return {};
    switch (role) {
    case RowIdRole:
        return row->id;
    case PositionRole:
        return row->position;
    case AddressRole:
        return row->address;
    case ProblemRole:
        return row->problem;
    default:
        return {};
    }
}

QHash<int, QByteArray> EditorEmailsModel::roleNames() const
{
    return {{RowIdRole, "rowId"}, {PositionRole, "position"}, {AddressRole, "address"}, {ProblemRole, "problem"}};
}

} // namespace ostrane
