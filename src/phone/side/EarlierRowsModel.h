#pragma once

#include "foundation/models/KeyedRowsModel.h"
#include "phone/side/CallerSide.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The earlier calls and texts with the caller's number, newest first. Owned by the call screen's side state, which
/// replaces its rows. Main thread.
class EarlierRowsModel : public KeyedRowsModel<CallerSide::EarlierRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the call screen's side state")

public:
    enum Roles { ItemIdRole = Qt::UserRole, TitleRole, DayRole };
    Q_ENUM(Roles)

    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
