#pragma once

#include "contacts/records/Contact.h"
#include "foundation/models/KeyedListModel.h"

#include <QtQmlIntegration>

namespace ostrane {

/// The numbers of the contact on show in its pane, in stored order. Main thread.
class ContactNumbersModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a contact pane's state")

public:
    enum Roles {
        NumberIdRole = Qt::UserRole,
        LabelTextRole,
        NumberTextRole,
        IsShortCodeRole,
        NumberRole,
        CallTitleRole
    };

    using KeyedListModel::KeyedListModel;

    void setNumbers(const QList<Contact::Number> &numbers);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Contact::Number> m_numbers;
};

} // namespace ostrane
