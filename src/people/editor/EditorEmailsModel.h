#pragma once

#include "foundation/models/KeyedRowsModel.h"

#include <QtQmlIntegration>

namespace ostrane {

/// One e-mail row of the contact editor. A value.
struct EditorEmailRow {
    /// Names the row inside the editor only, so its field keeps the keyboard while it changes.
    QString id;
    int position = 0;
    QString address;
    QString problem;
    bool operator==(const EditorEmailRow &) const = default;
};

/// The e-mail rows of the contact editor with their problems. Main thread.
class EditorEmailsModel : public KeyedRowsModel<EditorEmailRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the contact editor's state")

public:
    enum Roles { RowIdRole = Qt::UserRole, PositionRole, AddressRole, ProblemRole };

    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
