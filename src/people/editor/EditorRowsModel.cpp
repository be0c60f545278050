/*
 * Joins the draft's numbers with the problems placed on them into keyed rows, and serves these to
 * QML by role name.
 */
#include "people/editor/EditorRowsModel.h"

namespace ostrane {

void EditorRowsModel::setRows(const QList<ContactDraft::Number> &rows, const QMap<int, QString> &problems)
{
    QList<EditorNumberRow> shown;
    shown.reserve(rows.size());
    // Problems are keyed by place in the same list: a problem under key 2 goes to the third row,
    // and rows without one get an empty text.
    for (int i = 0; i < int(rows.size()); ++i)
        shown.append({rows[i].id.toString(QUuid::WithoutBraces), rows[i], i, problems.value(i)});
    KeyedRowsModel::setRows(shown);
}

QVariant EditorRowsModel::data(const QModelIndex &index, int role) const
{
    const EditorNumberRow *shown = rowAt(index);
    if (!shown)
        return {};
    const ContactDraft::Number &row = shown->number;
    switch (role) {
    case RowIdRole:
        return shown->id;
    case PositionRole:
        return shown->position;
    case LabelRole:
        // No label reads as empty text, the value the label menu uses for "No label".
        return row.label.value_or(QString());
    case NumberRole:
        return row.number;
    case ExtRole:
        return row.ext;
    case IsShortCodeRole:
        return row.kind == u"short_code";
    case ProblemRole:
        return shown->problem;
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
