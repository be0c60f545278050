#pragma once

#include "foundation/models/KeyedRowsModel.h"
#include "phone/transfer/OtherCall.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The transfer picker's "Your calls"; `otherId` is the other call's id. Main thread.
class OtherCallsModel : public KeyedRowsModel<OtherCall>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the transfer picker's state")

public:
    enum Roles { CallIdRole = Qt::UserRole, TitleRole, StatusRole, RoomRole, MergeTitleRole, JoinsRole, LastRole };
    Q_ENUM(Roles)

    using Row = OtherCall;
    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
