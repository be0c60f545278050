#pragma once

#include "foundation/models/KeyedListModel.h"
#include "phone/dock/HeldLine.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The held rows of the call dock, oldest hold first: what each says and offers. Owned by the
/// dock's state, which replaces the rows once a second and whenever the coordinator changes;
/// a row stays the same row while its call is held. Main thread.
class HeldRowsModel : public KeyedListModel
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

    /// One held call and what its row says.
    struct Row {
        QString id;
        HeldLine line;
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
