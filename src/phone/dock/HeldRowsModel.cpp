#include "phone/dock/HeldRowsModel.h"

namespace ostrane {

int HeldRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HeldRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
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
