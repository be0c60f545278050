#pragma once

#include "foundation/models/KeyedRowsModel.h"
#include "mailbox/list/VoicemailDays.h"

#include <QHash>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

class VoicemailRowsModel;

/// The day groups of the Voicemail screen, keyed by the group's key; each day carries the model
/// of its rows, kept (and updated in place) for as long as the day is listed, so rows keep
/// their view state across updates. Main thread.
class VoicemailDaysModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Voicemail screen")

public:
    enum Roles { DayKeyRole = Qt::UserRole, TitleRole, RowsRole };
    Q_ENUM(Roles)

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_days.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setDays(const QList<VoicemailDay> &days);
    /// The rows of the day with that key; null when it is not listed.
    VoicemailRowsModel *rowsOf(const QString &key) const { return m_rows.value(key); }

private:
    /// What the list compares: a day's key and title (its rows live in their own model).
    struct Shown {
        QString id;
        QString title;
        bool operator==(const Shown &) const = default;
    };
    QList<Shown> m_days;
    QHash<QString, VoicemailRowsModel *> m_rows;
};

} // namespace ostrane
