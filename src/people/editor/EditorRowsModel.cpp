#include "people/editor/EditorRowsModel.h"

namespace ostrane {

void EditorRowsModel::setRows(const QList<ContactDraft::Number> &rows, const QMap<int, QString> &problems)
{
    const bool sameIds = rows.size() == m_rows.size()
        && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                      [](const auto &a, const auto &b) { return a.id == b.id; });
    if (!sameIds) {
        beginResetModel();
        m_rows = rows;
        m_problems = problems;
        endResetModel();
        return;
    }
    for (int i = 0; i < int(rows.size()); ++i) {
        if (!(rows[i] == m_rows[i]) || problems.value(i) != m_problems.value(i)) {
            m_rows[i] = rows[i];
            m_problems[i] = problems.value(i);
            Q_EMIT dataChanged(index(i), index(i));
        }
    }
    m_problems = problems;
}

int EditorRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant EditorRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ContactDraft::Number &row = m_rows[index.row()];
    switch (role) {
    case RowIdRole:
        return row.id.toString(QUuid::WithoutBraces);
    case PositionRole:
        return index.row();
    case LabelRole:
        return row.label.value_or(QString());
    case NumberRole:
        return row.number;
    case ExtRole:
        return row.ext;
    case IsShortCodeRole:
        return row.kind == u"short_code";
    case ProblemRole:
        return m_problems.value(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> EditorRowsModel::roleNames() const
{
    return {{RowIdRole, "rowId"},   {PositionRole, "position"},       {LabelRole, "label"},    {NumberRole, "number"},
            {ExtRole, "extension"}, {IsShortCodeRole, "isShortCode"}, {ProblemRole, "problem"}};
}

} // namespace ostrane
