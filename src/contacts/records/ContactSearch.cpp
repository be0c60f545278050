/*
 * Searches many contacts with one scan per kind of text: all fields are joined into one string,
 * and each field's end and owner are recorded to trace a hit back. Fields must be added in contact
 * order, because find() walks text and fields forward together.
 */
#include "contacts/records/ContactSearch.h"

#include <numeric>

namespace ostrane {

ContactSearch::ContactSearch(const QList<Contact> &contacts)
    : m_count(contacts.size())
{
    for (qsizetype at = 0; at < contacts.size(); ++at) {
        const Contact &contact = contacts.at(at);
        m_texts.add(contact.name.toLower(), at);
        if (contact.company)
            m_texts.add(contact.company->toLower(), at);
        for (const QString &email : contact.emails)
            m_texts.add(email.toLower(), at);
        for (const Contact::Number &number : contact.numbers)
            m_numbers.add(number.number, at);
    }
}

void ContactSearch::Fields::add(QStringView field, qsizetype contact)
{
    if (field.isEmpty())
        return;
    if (!fields.isEmpty())
        text += u'\n';
    text += field;
    // The end is exclusive: "ann" and "bob" join as "ann\nbob" with ends 3 and 7, so the second
    // field starts at 4.
    fields.append({text.size(), contact});
}

void ContactSearch::Fields::find(QStringView needle, QList<bool> &matched) const
{
    // A hit counts only inside one field; after a contact's first, the search goes on at the
    // next contact's fields.
    const QStringView all(text);
    qsizetype field = 0;
    qsizetype from = 0;
    while (field < fields.size()) {
        const qsizetype at = all.indexOf(needle, from);
        if (at < 0)
            return;
        // Stays in range because the needle is not empty, so a hit lies before the last field's
        // end.
        while (fields.at(field).end <= at)
            ++field;
        const qsizetype start = field == 0 ? 0 : fields.at(field - 1).end + 1;
        if (at < start || at + needle.size() > fields.at(field).end) {
            // The hit touches a separator; trying one character on still finds an overlapping hit
            // inside a field.
            from = at + 1;
            continue;
        }
        const qsizetype contact = fields.at(field).contact;
        matched[contact] = true;
        while (field < fields.size() && fields.at(field).contact == contact)
            ++field;
        from = field == 0 ? 0 : fields.at(field - 1).end + 1;
    }
}

QList<qsizetype> ContactSearch::matches(const Contact::Query &query) const
{
    QList<qsizetype> found;
    // An empty search matches every contact.
    if (query.text.isEmpty()) {
        found.resize(m_count);
        std::iota(found.begin(), found.end(), 0);
        return found;
    }
    QList<bool> matched(m_count, false);
    m_texts.find(query.text, matched);
    // One or two digits would match too many numbers.
    if (query.digits.size() >= 3)
        m_numbers.find(query.digits, matched);
    for (qsizetype at = 0; at < m_count; ++at) {
        if (matched.at(at))
            found.append(at);
    }
    return found;
}

} // namespace ostrane
