#pragma once

#include "contacts/records/Contact.h"

#include <QAbstractListModel>
#include <QtQmlIntegration>

namespace ostrane {

/// The shared contacts the Contacts screen lists (already filtered and sorted). A new list
/// replaces the shown one by keeping the common head and tail and removing and inserting the
/// middle, so typing in the search field moves no kept row and a long list stays quick.
/// Main thread.
class ContactListModel : public QAbstractListModel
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

    using QAbstractListModel::QAbstractListModel;

    void setContacts(QList<Contact> contacts);
    const QList<Contact> &contacts() const { return m_contacts; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Contact> m_contacts;
};

} // namespace ostrane
