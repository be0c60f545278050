/*
 * Serves a flat list of setting rows to QML. `setRows` hands the new rows to the keyed base to
 * merge into the stored list, and the views then read single fields through `data`, under the
 * names `roleNames` gives them. A new role needs an entry in the enum, in `data` and in
 * `roleNames`.
 */
#include "settings/sections/SettingRowsModel.h"

namespace ostrane {

void SettingRowsModel::setRows(const QList<Row> &rows)
{
    // The size is read first because `replaceRows` changes `m_rows` itself. Rows that change while
    // their number stays the same do not emit `countChanged`.
    const qsizetype before = m_rows.size();
    replaceRows(m_rows, rows);
    if (before != m_rows.size())
        Q_EMIT countChanged();
}

int SettingRowsModel::rowCount(const QModelIndex &parent) const
{
    // A list's rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SettingRowsModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes and rows out of range, which the `at` below relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case RowIdRole:
        return row.id;
    case TitleRole:
        return row.title;
    // An absent line and an empty one both read as empty text here; `HasLineRole` tells them
    // apart.
    case LineRole:
        return row.line.value_or(QString());
    case HasLineRole:
        return row.line.has_value();
    case ControlRole:
        return QVariant::fromValue(row.control);
    case ControlTextRole:
        return row.controlText;
    case IdentifierRole:
        return row.identifier;
    case LinkRole:
        return row.link;
    case OnRole:
        return row.on;
    case EnabledRole:
        return row.enabled;
    case ChoicesRole:
        return row.choices;
    case SelectionRole:
        return row.selection;
    case LastRole:
        return row.last;
    default:
        return {};
    }
}

QHash<int, QByteArray> SettingRowsModel::roleNames() const
{
    return {{RowIdRole, "rowId"},
            {TitleRole, "title"},
            {LineRole, "line"},
            {HasLineRole, "hasLine"},
            {ControlRole, "controlKind"},
            {ControlTextRole, "controlText"},
            {IdentifierRole, "identifier"},
            {LinkRole, "link"},
            {OnRole, "on"},
            {EnabledRole, "enabled"},
            {ChoicesRole, "choices"},
            {SelectionRole, "selection"},
            {LastRole, "last"}};
}

} // namespace ostrane
