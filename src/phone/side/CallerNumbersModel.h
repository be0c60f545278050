#pragma once

#include "foundation/models/KeyedRowsModel.h"
#include "phone/side/CallerSide.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The matched contact's numbers, the one on the call marked. Owned by the call screen's side state, which replaces its
/// rows. Main thread.
class CallerNumbersModel : public KeyedRowsModel<CallerSide::NumberRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the call screen's side state")

public:
    enum Roles { NumberIdRole = Qt::UserRole, LabelRole, NumberRole, OnThisCallRole };
    Q_ENUM(Roles)

    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
