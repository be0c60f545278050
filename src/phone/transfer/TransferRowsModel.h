/*
 * Presents the picker's TransferRow list to QML, with one role for each value a delegate shows or
 * acts on.
 */
#pragma once

#include "foundation/models/KeyedRowsModel.h"
#include "phone/transfer/TransferRow.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The transfer picker's targets, section after section. Main thread.
class TransferRowsModel : public KeyedRowsModel<TransferRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the transfer picker's state")

public:
    // Numbering starts at Qt::UserRole to stay clear of Qt's built-in roles. A new role also needs
    // a case in data() and a name in roleNames().
    enum Roles {
        KeyRole = Qt::UserRole,
        NumberRole,
        NameRole,
        DetailRole,
        KindRole,
        SectionRole,
        FirstRole,
        LastRole,
        VoicemailRole,
        TalksFirstRole
    };
    Q_ENUM(Roles)

    using Row = TransferRow;
    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
