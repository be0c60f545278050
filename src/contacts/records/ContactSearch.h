#pragma once

#include "contacts/records/Contact.h"

#include <QList>
#include <QString>

namespace ostrane {

/// What a search reads of a list of contacts, prepared once per change of the list: the
/// lower-cased names, companies and e-mail addresses of all of them in one text, their numbers
/// in another, so a keystroke looks for the query once through each. The one home of the
/// contacts' search rule (Contact::matches reads it). A value.
class ContactSearch
{
public:
    ContactSearch() = default;
    explicit ContactSearch(const QList<Contact> &contacts);

    /// The places in the list of the contacts that match, in order: the query inside the name,
    /// the company or an e-mail address, or its digits, three or more, inside a number. An
    /// empty query matches every contact.
    QList<qsizetype> matches(const Contact::Query &query) const;

private:
    /// One searched text of a contact, ending at `end` in its text (the next starts after a
    /// separator).
    struct Field {
        qsizetype end;
        qsizetype contact;
    };
    struct Fields {
        QString text;
        QList<Field> fields;
        void add(QStringView field, qsizetype contact);
        /// Marks each contact one of whose fields holds `needle`.
        void find(QStringView needle, QList<bool> &matched) const;
    };

    qsizetype m_count = 0;
    Fields m_texts;
    Fields m_numbers;
};

} // namespace ostrane
