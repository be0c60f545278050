#pragma once

#include "contacts/records/Contact.h"
#include "foundation/models/KeyedListModel.h"

#include <QtQmlIntegration>

namespace ostrane {

/// The shared contacts the Contacts screen lists (already filtered and sorted). A new list
/// changes the shown one in place (KeyedListModel), so typing in the search field keeps every
/// row still listed. Main thread.
class ContactListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the Contacts screen's state")

public:
    enum Roles {
        ContactIdRole = Qt::UserRole,
        NameRole,
        DetailRole,
        /// The row's context menu: one call per dialable number, as `RowCall::toVariant` gives.
        CallsRole
    };

    using KeyedListModel::KeyedListModel;

    void setContacts(QList<Contact> contacts);
    const QList<Contact> &contacts() const { return m_contacts; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Contact> m_contacts;
};

} // namespace ostrane
