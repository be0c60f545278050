#pragma once

#include "contacts/records/ContactDraft.h"

#include <QAbstractListModel>
#include <QtQmlIntegration>

namespace ostrane {

/// The number rows of the contact editor with their problems. Rows are keyed by the draft
/// row's id, so a row's field keeps its focus while its text changes. Main thread.
class EditorRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the contact editor's state")

public:
    enum Roles { RowIdRole = Qt::UserRole, PositionRole, LabelRole, NumberRole, ExtRole, IsShortCodeRole, ProblemRole };

    using QAbstractListModel::QAbstractListModel;

    void setRows(const QList<ContactDraft::Number> &rows, const QMap<int, QString> &problems);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ContactDraft::Number> m_rows;
    QMap<int, QString> m_problems;
};

} // namespace ostrane
