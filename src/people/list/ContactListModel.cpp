#include "people/list/ContactListModel.h"

#include "people/list/RowCall.h"

namespace ostrane {

void ContactListModel::setContacts(QList<Contact> contacts)
{
    const qsizetype oldSize = m_contacts.size();
    const qsizetype newSize = contacts.size();
    qsizetype head = 0;
    while (head < oldSize && head < newSize && m_contacts[head].id == contacts[head].id)
        ++head;
    qsizetype tail = 0;
    while (tail < oldSize - head && tail < newSize - head
           && m_contacts[oldSize - 1 - tail].id == contacts[newSize - 1 - tail].id)
        ++tail;
    if (oldSize - head - tail > 0) {
        beginRemoveRows({}, int(head), int(oldSize - tail - 1));
        m_contacts.remove(head, oldSize - head - tail);
        endRemoveRows();
    }
    if (newSize - head - tail > 0) {
        beginInsertRows({}, int(head), int(newSize - tail - 1));
        m_contacts.insert(head, newSize - head - tail, Contact{});
        for (qsizetype i = head; i < newSize - tail; ++i)
            m_contacts[i] = contacts[i];
        endInsertRows();
    }
    // Kept rows whose record changed (a rename, a new number) redraw.
    for (qsizetype i = 0; i < newSize; ++i) {
        if (!(m_contacts[i] == contacts[i])) {
            m_contacts[i] = contacts[i];
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
    }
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
