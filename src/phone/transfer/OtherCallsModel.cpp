/*
 * Maps each role to a field of an other-call row, under the names QML reads. The merge and join
 * roles carry what OtherCall::listFor() decided, so a delegate need not work out itself what to
 * offer.
 */
#include "phone/transfer/OtherCallsModel.h"

namespace ostrane {

QVariant OtherCallsModel::data(const QModelIndex &index, int role) const
{
    const Row *row = rowAt(index);
    // No row gives an invalid QVariant, as does an unknown role.
    if (!row)
        return {};
    switch (role) {
    case CallIdRole:
        return row->id;
    case TitleRole:
        return row->title;
    case StatusRole:
        return row->status;
    case RoomRole:
        return row->room;
    case MergeTitleRole:
        return row->mergeTitle;
    case JoinsRole:
        return row->joins;
    case LastRole:
        return row->last;
    default:
        return {};
    }
}

QHash<int, QByteArray> OtherCallsModel::roleNames() const
{
    return {{CallIdRole, "otherId"},        {TitleRole, "title"}, {StatusRole, "status"}, {RoomRole, "room"},
            {MergeTitleRole, "mergeTitle"}, {JoinsRole, "joins"}, {LastRole, "last"}};
}

} // namespace ostrane
