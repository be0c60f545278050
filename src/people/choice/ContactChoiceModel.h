#pragma once

#include "contacts/records/Contact.h"
#include "foundation/models/KeyedRowsModel.h"

#include <QtQmlIntegration>

namespace ostrane {

/// One contact a sheet offers to choose: its name, how many numbers it has, whether it is the
/// chosen one and whether it is the last row (which draws no separator). A value.
struct ContactChoiceRow {
    QString id;
    QString name;
    QString countText;
    bool chosen = false;
    bool last = false;
    bool operator==(const ContactChoiceRow &) const = default;
};

/// The contacts a sheet lists to choose one from (moving a number, adding a caller's number),
/// with a radio mark on the chosen one. Main thread.
class ContactChoiceModel : public KeyedRowsModel<ContactChoiceRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a sheet's state")

public:
    enum Roles { ContactIdRole = Qt::UserRole, NameRole, CountTextRole, ChosenRole, LastRole };

    using KeyedRowsModel::KeyedRowsModel;

    /// The rows of the contacts, in their order, with `chosenId` marked.
    void show(const QList<Contact> &contacts, const QString &chosenId);
    /// "1 number", or the count and " numbers" (also for none). Every number counts.
    static QString countText(qsizetype count);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
