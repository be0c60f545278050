#pragma once

#include "contacts/records/Contact.h"
#include "foundation/models/KeyedListModel.h"

#include <QtQmlIntegration>

#include <memory>

namespace ostrane {

/// The shared contacts the Contacts screen lists: those of the screen's sorted list that the
/// search matches, each row pointing into that list (no contact is copied). A new search or a
/// new list changes the shown rows in place (KeyedListModel), so typing in the search field
/// keeps every row still listed. Main thread.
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

    /// Shows the contacts at `rows` (places in `contacts`, in order). Over the list already shown,
    /// the kept rows are found by one merge of the places; over a new list, by id, and a kept
    /// contact that changed announces its changed roles.
    void show(std::shared_ptr<const QList<Contact>> contacts, const QList<qsizetype> &rows);
    /// The row that shows the contact of that id, or -1 when none does.
    int rowOf(const QString &contactId) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::shared_ptr<const QList<Contact>> m_source;
    /// Into m_source.
    QList<const Contact *> m_rows;
};

} // namespace ostrane
