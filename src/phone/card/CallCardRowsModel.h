#pragma once

#include "foundation/models/KeyedListModel.h"
#include "phone/card/CallCardLine.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The call rows of the floating call card: held calls, oldest hold first, then the shown call.
/// Owned by the card's state, which replaces the rows once a second and whenever the coordinator
/// changes; a row stays the same row while its call is listed. Main thread.
class CallCardRowsModel : public KeyedListModel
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

    /// One call and what its row says.
    struct Row {
        QString id;
        CallCardLine line;
        bool operator==(const Row &) const = default;
    };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<Row> &rows) { replaceRows(m_rows, rows); }
    const QList<Row> &rows() const { return m_rows; }

private:
    QList<Row> m_rows;
};

} // namespace ostrane
