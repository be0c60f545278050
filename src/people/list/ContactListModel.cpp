/*
 * Shows chosen places of a shared contact list as rows that are pointers into it. show() swaps the
 * source list and updates the rows in place, and data() works out the texts and calls from the
 * contact each time it is asked. m_source must stay alive as long as m_rows, because the pointers
 * own nothing.
 */
#include "people/list/ContactListModel.h"

#include "people/list/RowCall.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace ostrane {

void ContactListModel::show(std::shared_ptr<const QList<Contact>> contacts, const QList<qsizetype> &rows)
{
    QList<const Contact *> next;
    next.reserve(rows.size());
    for (const qsizetype at : rows)
        next.append(&contacts->at(at));
    // The rows shown point into the list shown until every one is replaced.
    const std::shared_ptr<const QList<Contact>> shown = std::exchange(m_source, std::move(contacts));
    // Within one list, pointer order is list order, so std::less can merge old and new rows; this
    // needs the places in ascending order.
    if (shown == m_source) {
        replaceOrderedRows(m_rows, std::move(next), std::less<>());
        return;
    }
    replaceRows(
        m_rows, std::move(next), [](const Contact *contact) -> const QString & { return contact->id; },
        [this](int index, const Contact *&row, const Contact *fresh) {
            // An equal contact still has to be repointed, since its old copy may go with the old
            // list; no role is announced.
            if (*row == *fresh) {
                row = fresh;
                return QList<int>();
            }
            // The old values are read before the pointer moves, for comparison with the new ones.
            const QList<QVariant> before = rowValues(index);
            row = fresh;
            return changedRoles(index, before);
        });
}

int ContactListModel::rowOf(const QString &contactId) const
{
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                    [&contactId](const Contact *contact) { return contact->id == contactId; });
    return found == m_rows.cend() ? -1 : int(found - m_rows.cbegin());
}

int ContactListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ContactListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Contact &contact = *m_rows.at(index.row());
    switch (role) {
    case ContactIdRole:
        return contact.id;
    case NameRole:
        return contact.name;
    case DetailRole: {
        // A company that repeats the name says nothing new, so the first number is shown instead,
        // such as "Work · " and its text.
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
