#pragma once

#include "foundation/models/KeyedRowsModel.h"
#include "phone/card/CallCardLine.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// One call of the card and what its row says.
struct CallCardRow {
    QString id;
    CallCardLine line;
    bool operator==(const CallCardRow &) const = default;
};

/// The call rows of the floating call card: held calls, oldest hold first, then the shown call.
/// Owned by the card's state, which replaces the rows once a second and whenever the coordinator
/// changes; a row stays the same row while its call is listed. Main thread.
class CallCardRowsModel : public KeyedRowsModel<CallCardRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the call card's state")

public:
    enum Roles {
        CallIdRole = Qt::UserRole,
        TitleRole,
        StatusRole,
        InRoomRole,
        HeldRole,
        ControlsRole,
        SwapTitleRole,
        CanSwapRole,
        MutedRole,
        CanMuteRole,
        HoldTitleRole,
        CanHoldRole,
    };
    Q_ENUM(Roles)

    using Row = CallCardRow;
    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
