#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QVariant>

#include <algorithm>

namespace ostrane {

/// The base of list models whose rows have ids (a `QString id` member). replaceRows() turns the
/// rows on show into the new ones in place: rows whose id went are removed, new ids inserted,
/// kept rows moved to their new place, and a changed row announces only the roles whose values
/// changed. A view keeps the delegate of every kept row, with its view state (an open
/// confirmation, a running animation), while its words change. The model never resets.
/// Main thread.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

protected:
    /// Makes `rows`, the list data() reads, equal to `next`. Ids are unique in both lists.
    template<typename Row>
    void replaceRows(QList<Row> &rows, const QList<Row> &next);

private:
    /// What data() gives for each of the model's roles in that row.
    QList<QVariant> rowValues(int row) const;
    /// Announces the roles whose values differ from `before` in that row.
    void announceChanges(int row, const QList<QVariant> &before);
};

template<typename Row>
void KeyedListModel::replaceRows(QList<Row> &rows, const QList<Row> &next)
{
    const auto listed = [](const QList<Row> &list, const QString &id, qsizetype from = 0) -> int {
        const auto found =
            std::find_if(list.cbegin() + from, list.cend(), [&id](const Row &row) { return row.id == id; });
        return found == list.cend() ? -1 : int(found - list.cbegin());
    };
    // A first fill is one insertion, so a long list is announced once.
    if (rows.isEmpty()) {
        if (!next.isEmpty()) {
            beginInsertRows({}, 0, int(next.size()) - 1);
            rows = next;
            endInsertRows();
        }
        return;
    }
    QSet<QString> nextIds;
    nextIds.reserve(next.size());
    for (const Row &row : next)
        nextIds.insert(row.id);
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        if (!nextIds.contains(rows[i].id)) {
            beginRemoveRows({}, i, i);
            rows.removeAt(i);
            endRemoveRows();
        }
    }
    // Rows before `i` already match `next`, so a kept row is found at `i` or later.
    for (int i = 0; i < int(next.size()); ++i) {
        const int at = listed(rows, next[i].id, i);
        if (at < 0) {
            beginInsertRows({}, i, i);
            rows.insert(i, next[i]);
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, at, at, {}, i);
            rows.move(at, i);
            endMoveRows();
        }
        if (!(rows[i] == next[i])) {
            const QList<QVariant> before = rowValues(i);
            rows[i] = next[i];
            announceChanges(i, before);
        }
    }
}

} // namespace ostrane
