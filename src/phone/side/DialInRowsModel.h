#pragma once

#include "foundation/models/KeyedRowsModel.h"
#include "phone/side/CallerSide.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The bridge numbers of the user's conference line, each with the extension to enter after it. Owned by the call
/// screen's side state, which replaces its rows. Main thread.
class DialInRowsModel : public KeyedRowsModel<CallerSide::DialInRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the call screen's side state")

public:
    enum Roles { DialInIdRole = Qt::UserRole, TextRole };
    Q_ENUM(Roles)

    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
