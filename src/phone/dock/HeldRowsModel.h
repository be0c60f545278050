#pragma once

#include "foundation/models/KeyedRowsModel.h"
#include "phone/dock/HeldLine.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// One held call and what its row says.
struct HeldRow {
    QString id;
    HeldLine line;
    bool operator==(const HeldRow &) const = default;
};

/// The held rows of the call dock, oldest hold first: what each says and offers. Owned by the
/// dock's state, which replaces the rows once a second and whenever the coordinator changes;
/// a row stays the same row while its call is held. Main thread.
class HeldRowsModel : public KeyedRowsModel<HeldRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the call dock's state")

public:
    enum Roles {
        CallIdRole = Qt::UserRole,
        TitleRole,
        StatusRole,
        WarningRole,
        InRoomRole,
        ShowsSwitchRole,
        SwitchTitleRole,
        CanSwitchRole,
    };
    Q_ENUM(Roles)

    using Row = HeldRow;
    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
