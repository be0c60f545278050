/*
 * Serves the fields of ParkSlot rows to QML by role, with roleNames giving the names that
 * delegates bind to.
 */
#include "phone/park/ParkSlotsModel.h"

namespace ostrane {

QVariant ParkSlotsModel::data(const QModelIndex &index, int role) const
{
    // An index without a row yields an invalid QVariant, as an unknown role does.
    const Row *row = rowAt(index);
    if (!row)
        return {};
    switch (role) {
    case SlotRole:
        return row->slot;
    case LabelRole:
        return row->label;
    case OccupiedRole:
        return row->occupied;
    case CallerRole:
        return row->caller;
    case StatusRole:
        return row->status;
    case SpokenRole:
        return row->spoken;
    default:
        return {};
    }
}

QHash<int, QByteArray> ParkSlotsModel::roleNames() const
{
    // Each role here needs its case in data, or its binding reads nothing.
    return {{SlotRole, "slot"},     {LabelRole, "label"},   {OccupiedRole, "occupied"},
            {CallerRole, "caller"}, {StatusRole, "status"}, {SpokenRole, "spoken"}};
}

} // namespace ostrane
