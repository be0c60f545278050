#pragma once

#include "foundation/models/KeyedRowsModel.h"
#include "phone/park/ParkSlot.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The park pad's cells, slot 1 first. Owned by the pad's state, which replaces the rows once
/// a second and whenever the parked calls change. Main thread.
class ParkSlotsModel : public KeyedRowsModel<ParkSlot>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the park pad's state")

public:
    enum Roles { SlotRole = Qt::UserRole, LabelRole, OccupiedRole, CallerRole, StatusRole, SpokenRole };
    Q_ENUM(Roles)

    using Row = ParkSlot;
    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
