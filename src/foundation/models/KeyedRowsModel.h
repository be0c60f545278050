#pragma once

#include "foundation/models/KeyedListModel.h"

namespace ostrane {

/// A KeyedListModel that holds its rows as a list of `Row` (a struct with a `QString id` and
/// `operator==`): the row count, the list and its in-place replacement live here; a subclass
/// names its roles and says what data() gives for a row. Main thread.
///
///     class HeldRowsModel : public KeyedRowsModel<HeldRow> { Q_OBJECT … };
template<typename Row>
class KeyedRowsModel : public KeyedListModel
{
public:
    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    void setRows(const QList<Row> &rows)
    {
        replaceRows(
            m_rows, rows, [](const Row &row) -> const QString & { return row.id; },
            [this](int index, Row &shown, const Row &next) { return updateRow(index, shown, next); });
    }
    const QList<Row> &rows() const { return m_rows; }

protected:
    /// Makes the shown row at `index` read as `next`; the roles whose values changed. By default
    /// a row that differs is replaced and every role read through data() before and after.
    virtual QList<int> updateRow(int index, Row &shown, const Row &next)
    {
        return replaceRowReadingRoles(index, shown, next);
    }

    /// The row at a valid index of this model; null for any other index.
    const Row *rowAt(const QModelIndex &index) const
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return nullptr;
        return &m_rows.at(index.row());
    }

private:
    QList<Row> m_rows;
};

} // namespace ostrane
