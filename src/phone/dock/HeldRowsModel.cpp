/*
 * Serves held rows to QML: data() finds the row and picks one field by role, and roleNames() gives
 * each role the name that delegates bind to. A new role needs an entry in both.
 */
#include "phone/dock/HeldRowsModel.h"

namespace ostrane {

QVariant HeldRowsModel::data(const QModelIndex &index, int role) const
{
    // An index without a row yields an empty variant, as an unknown role does.
    const Row *at = rowAt(index);
    if (!at)
        return {};
    const Row &row = *at;
    switch (role) {
    case CallIdRole:
        return row.id;
    case TitleRole:
        return row.line.title;
    case StatusRole:
        return row.line.status;
    case WarningRole:
        return row.line.warning;
    case InRoomRole:
        return row.line.inRoom;
    case ShowsSwitchRole:
        return row.line.showsSwitch;
    case SwitchTitleRole:
        return row.line.switchTitle;
    case CanSwitchRole:
        return row.line.canSwitch;
    default:
        return {};
    }
}

QHash<int, QByteArray> HeldRowsModel::roleNames() const
{
    return {{CallIdRole, "callId"},           {TitleRole, "title"},        {StatusRole, "status"},
            {WarningRole, "warning"},         {InRoomRole, "inRoom"},      {ShowsSwitchRole, "showsSwitch"},
            {SwitchTitleRole, "switchTitle"}, {CanSwitchRole, "canSwitch"}};
}

} // namespace ostrane
