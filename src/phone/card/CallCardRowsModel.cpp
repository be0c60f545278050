/*
 * Serves the card's rows to QML: data picks one field of a row per role, and roleNames gives the
 * names that delegates bind to. The words of a row come ready-made in its CallCardLine, so nothing
 * is worked out here. A new role needs its place in the enum, a case in data and a name in
 * roleNames.
 */
#include "phone/card/CallCardRowsModel.h"

namespace ostrane {

QVariant CallCardRowsModel::data(const QModelIndex &index, int role) const
{
    const Row *at = rowAt(index);
    // An index without a row reads as an invalid QVariant, the same as an unknown role.
    if (!at)
        return {};
    const Row &row = *at;
    const CallCardLine &line = row.line;
    switch (role) {
    case CallIdRole:
        return row.id;
    case TitleRole:
        return line.title;
    case StatusRole:
        return line.status;
    case InRoomRole:
        return line.inRoom;
    case HeldRole:
        return line.held;
    case ControlsRole:
        return line.controls;
    case SwapTitleRole:
        return line.swapTitle;
    case CanSwapRole:
        return line.canSwap;
    case MutedRole:
        return line.muted;
    case CanMuteRole:
        return line.canMute;
    case HoldTitleRole:
        return line.holdTitle;
    case CanHoldRole:
        return line.canHold;
    default:
        return {};
    }
}

QHash<int, QByteArray> CallCardRowsModel::roleNames() const
{
    return {{CallIdRole, "callId"}, {TitleRole, "title"},       {StatusRole, "status"},       {InRoomRole, "inRoom"},
            {HeldRole, "held"},     {ControlsRole, "controls"}, {SwapTitleRole, "swapTitle"}, {CanSwapRole, "canSwap"},
            {MutedRole, "muted"},   {CanMuteRole, "canMute"},   {HoldTitleRole, "holdTitle"}, {CanHoldRole, "canHold"}};
}

} // namespace ostrane
