/*
 * Exposes the day groups as a list in which each day hands out a nested model of its own rows.
 * setDays() takes the full new list, updates the row models by day key, then the day list, then
 * drops the models no longer used.
 */
#include "mailbox/list/VoicemailDaysModel.h"

#include "mailbox/list/VoicemailRowsModel.h"

#include <QSet>

namespace ostrane {

QVariant VoicemailDaysModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Shown &day = m_days.at(index.row());
    switch (role) {
    case DayKeyRole:
        return day.id;
    case TitleRole:
        return day.title;
    case RowsRole:
        return QVariant::fromValue(m_rows.value(day.id));
    default:
        return {};
    }
}

QHash<int, QByteArray> VoicemailDaysModel::roleNames() const
{
    return {{DayKeyRole, "dayKey"}, {TitleRole, "title"}, {RowsRole, "rows"}};
}

void VoicemailDaysModel::setDays(const QList<VoicemailDay> &days)
{
    QList<Shown> shown;
    QSet<QString> keys;
    for (const VoicemailDay &day : days) {
        // A reference into the hash: for a new key it starts as null, and the assignment below
        // stores the new model in m_rows.
        VoicemailRowsModel *&rows = m_rows[day.id];
        if (!rows)
            rows = new VoicemailRowsModel(this);
        rows->setRows(day.rows);
        shown.append({day.id, day.title});
        keys.insert(day.id);
    }
    // Runs after the row models are filled, so data() already finds the model of a newly inserted
    // day.
    replaceRows(m_days, shown);
    // A day that went takes its rows with it, once its delegate is gone.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (keys.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->deleteLater();
        it = m_rows.erase(it);
    }
}

} // namespace ostrane
