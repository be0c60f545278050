#pragma once

#include "contacts/records/ContactDraft.h"
#include "foundation/models/KeyedRowsModel.h"

#include <QtQmlIntegration>

namespace ostrane {

/// One number row of the contact editor as shown: the draft's row, its place and the server's
/// problem with it.
struct EditorNumberRow {
    /// The draft row's id: a row keeps its field, and the field its focus, while its text changes.
    QString id;
    ContactDraft::Number number;
    int position = 0;
    QString problem;
    bool operator==(const EditorNumberRow &) const = default;
};

/// The number rows of the contact editor with their problems, keyed by the draft row's id: a row
/// added or removed is inserted or removed, and the rows after it change only their position.
/// Main thread.
class EditorRowsModel : public KeyedRowsModel<EditorNumberRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the contact editor's state")

public:
    enum Roles { RowIdRole = Qt::UserRole, PositionRole, LabelRole, NumberRole, ExtRole, IsShortCodeRole, ProblemRole };

    using KeyedRowsModel::KeyedRowsModel;

    void setRows(const QList<ContactDraft::Number> &rows, const QMap<int, QString> &problems);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
