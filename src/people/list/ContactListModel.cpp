#include "people/list/ContactListModel.h"

#include "people/list/RowCall.h"

namespace ostrane {

void ContactListModel::setContacts(QList<Contact> contacts)
{
    replaceRows(m_contacts, std::move(contacts));
}

int ContactListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_contacts.size());
}

QVariant ContactListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Contact &contact = m_contacts[index.row()];
    switch (role) {
    case ContactIdRole:
        return contact.id;
    case NameRole:
        return contact.name;
    case DetailRole: {
        if (contact.company && !contact.company->isEmpty() && *contact.company != contact.name)
            return *contact.company;
        if (contact.numbers.isEmpty())
            return QString();
        const Contact::Number &first = contact.numbers.first();
        const QString label = first.label ? *first.label : (first.isShortCode() ? u"Short code"_qs : u"Number"_qs);
        return label + u" · "_qs + first.displayText();
    }
    case CallsRole: {
        // The call goes to the stored number alone; the title shows the extension.
        QList<RowCall> calls;
        for (const Contact::Number &number : contact.dialableNumbers())
            calls.append({number.callTitle(), number.number});
        return RowCall::toVariant(calls);
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ContactListModel::roleNames() const
{
    return {{ContactIdRole, "contactId"}, {NameRole, "name"}, {DetailRole, "detail"}, {CallsRole, "calls"}};
}

} // namespace ostrane
