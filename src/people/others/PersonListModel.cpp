/*
 * Exposes the person rows to QML by role name and keeps the count property current. The rows
 * themselves are set through the keyed base class.
 */
#include "people/others/PersonListModel.h"

namespace ostrane {

PersonListModel::PersonListModel(QObject *parent)
    : KeyedRowsModel(parent)
{
    // The count property has no signal of its own in the base model, so the three model signals
    // that can alter the number of rows are forwarded. Moves and data changes leave the count as
    // it is.
    connect(this, &QAbstractItemModel::rowsInserted, this, &PersonListModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &PersonListModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &PersonListModel::countChanged);
}

QVariant PersonListModel::data(const QModelIndex &index, int role) const
{
    const PersonListRow *row = rowAt(index);
    if (!row)
        return {};
    switch (role) {
    case PersonIdRole:
        return row->id;
    case NameRole:
        return row->name;
    case DetailRole:
        return row->detail;
    case TrailingRole:
        return row->trailing;
    case NumberRole:
        return row->number;
    case SpokenRole:
        return row->spoken;
    case CallsRole:
        return RowCall::toVariant(row->calls);
    default:
        return {};
    }
}

QHash<int, QByteArray> PersonListModel::roleNames() const
{
    // QML delegates bind to these names, so renaming one breaks its bindings without a compile
    // error.
    return {{PersonIdRole, "personId"}, {NameRole, "name"},     {DetailRole, "detail"}, {TrailingRole, "trailing"},
            {NumberRole, "number"},     {SpokenRole, "spoken"}, {CallsRole, "calls"}};
}

} // namespace ostrane
