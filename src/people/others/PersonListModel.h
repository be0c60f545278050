#pragma once

#include "foundation/models/KeyedRowsModel.h"
#include "people/list/RowCall.h"

#include <QtQmlIntegration>

namespace ostrane {

/// One row of the Contacts screen's coworker or address-book list. A value.
struct PersonListRow {
    /// The coworker's number, or the address-book person's id: what choosing the row keeps.
    QString id;
    QString name;
    QString detail;
    QString trailing;
    /// The number a call from the row goes to (a coworker's extension, a person's first
    /// number); empty when there is none.
    QString number;
    QString spoken;
    /// The row's context menu.
    QList<RowCall> calls;
    bool operator==(const PersonListRow &) const = default;
};

/// The coworkers or the address-book people of the Contacts screen, filtered by its search.
/// Main thread.
class PersonListModel : public KeyedRowsModel<PersonListRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the Contacts screen's lists")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { PersonIdRole = Qt::UserRole, NameRole, DetailRole, TrailingRole, NumberRole, SpokenRole, CallsRole };

    explicit PersonListModel(QObject *parent = nullptr);

    int count() const { return rowCount(); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();
};

} // namespace ostrane
