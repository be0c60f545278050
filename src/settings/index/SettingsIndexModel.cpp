/*
 * Offers the index entries to QML as a flat list. setGroups() derives the rows and their heading
 * flags, and data() serves them by role.
 */
#include "settings/index/SettingsIndexModel.h"

namespace ostrane {

void SettingsIndexModel::setGroups(const QList<SettingsIndex::Group> &groups)
{
    QList<Row> rows;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        // Labels "Your phone", "Your phone", "Protection" give true, false, true. The flag follows
        // the list passed in, so a heading moves to the first entry left under it.
        const bool showsLabel = i == 0 || groups.at(i - 1).label != groups.at(i).label;
        // The title serves as the row's id, so titles must be unique within the list.
        rows << Row{.id = groups.at(i).title, .group = groups.at(i), .showsLabel = showsLabel};
    }
    // Read before replaceRows() changes m_rows, so that countChanged() is emitted only when the
    // size differs.
    const qsizetype before = m_rows.size();
    replaceRows(m_rows, rows);
    if (before != m_rows.size())
        Q_EMIT countChanged();
}

int SettingsIndexModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SettingsIndexModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case TitleRole:
        return row.group.title;
    case SymbolRole:
        return row.group.symbol;
    case LabelRole:
        return row.group.label;
    case ShowsLabelRole:
        return row.showsLabel;
    default:
        return {};
    }
}

QHash<int, QByteArray> SettingsIndexModel::roleNames() const
{
    return {{TitleRole, "title"}, {SymbolRole, "symbol"}, {LabelRole, "label"}, {ShowsLabelRole, "showsLabel"}};
}

} // namespace ostrane
