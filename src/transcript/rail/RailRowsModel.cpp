/*
 * Serves the rows of one rail section to QML: roleNames() gives the names that delegates read by,
 * and data() returns the Row field behind each role.
 */
#include "transcript/rail/RailRowsModel.h"

namespace ostrane {

RailRowsModel::RailRowsModel(QObject *parent)
    : KeyedListModel(parent)
{
}

int RailRowsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RailRowsModel::data(const QModelIndex &index, int role) const
{
    // An index outside the current rows gives an empty QVariant instead of reading past m_rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case TextRole:
        return row.text;
    case DetailRole:
        return row.detail;
    case ChipRole:
        return row.chip;
    case ToneRole:
        return row.tone;
    case SecondsRole:
        return row.seconds;
    case SymbolRole:
        return row.symbol;
    case CopyRole:
        return row.copy;
    case ShareRole:
        return row.share;
    default:
        return {};
    }
}

QHash<int, QByteArray> RailRowsModel::roleNames() const
{
    return {{TextRole, "text"},       {DetailRole, "detail"}, {ChipRole, "chip"}, {ToneRole, "tone"},
            {SecondsRole, "seconds"}, {SymbolRole, "symbol"}, {CopyRole, "copy"}, {ShareRole, "share"}};
}

} // namespace ostrane
