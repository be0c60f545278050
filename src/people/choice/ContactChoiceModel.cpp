/*
 * Turns a list of contacts into finished rows for a view, which reads them by role. The texts and
 * flags are set in show(), so a new choice needs another call.
 */
#include "people/choice/ContactChoiceModel.h"

namespace ostrane {

void ContactChoiceModel::show(const QList<Contact> &contacts, const QString &chosenId)
{
    QList<ContactChoiceRow> rows;
    rows.reserve(contacts.size());
    for (const Contact &contact : contacts)
        rows.append({contact.id, contact.name, countText(contact.numbers.size()), contact.id == chosenId, false});
    // last() needs a non-empty list. A single contact gets the flag too.
    if (!rows.isEmpty())
        rows.last().last = true;
    setRows(rows);
}

// Only 1 takes the singular: 0 gives "0 numbers" and 2 gives "2 numbers".
QString ContactChoiceModel::countText(qsizetype count)
{
    return count == 1 ? u"1 number"_qs : QString::number(count) + u" numbers"_qs;
}

QVariant ContactChoiceModel::data(const QModelIndex &index, int role) const
{
    const ContactChoiceRow *row = rowAt(index);
    if (!row)
        return {};
    switch (role) {
    case ContactIdRole:
        return row->id;
    case NameRole:
        return row->name;
    case CountTextRole:
        return row->countText;
    case ChosenRole:
        return row->chosen;
    case LastRole:
        return row->last;
    default:
        return {};
    }
}

QHash<int, QByteArray> ContactChoiceModel::roleNames() const
{
    return {{ContactIdRole, "contactId"},
            {NameRole, "name"},
            {CountTextRole, "countText"},
            {ChosenRole, "chosen"},
            {LastRole, "last"}};
}

} // namespace ostrane
