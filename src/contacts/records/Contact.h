#pragma once

#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// One shared contact of the account, as the server keeps it (the company's contacts on a
/// business account, the household's on a residential one). A value.
struct Contact {
    /// One number of a contact.
    struct Number {
        QString id;
        /// As the server stores it: the international form for a phone number.
        QString number;
        /// "external" or "short_code"; every rule tests only for "short_code".
        QString kind;
        std::optional<QString> label;
        std::optional<QString> extension;

        bool isShortCode() const { return kind == u"short_code"; }
        /// The text shown for the number: a short code as stored, any other number in its
        /// display form; " ext. " and the extension follow when there is one.
        QString displayText() const;
        /// The title of calling it: "Call " and the label in lower case ("number" without one),
        /// a space, and the display text: "Call mobile (480) 555-0123 ext. 45".
        QString callTitle() const;
        bool operator==(const Number &) const = default;
    };

    QString id;
    QString name;
    std::optional<QString> company;
    std::optional<QString> notes;
    QList<QString> emails;
    QList<Number> numbers;
    /// Sent back with every change, so the server can refuse one made on an older copy.
    qint64 revision = 0;
    /// As the server writes it; never read here.
    QString updated_at;
    std::optional<bool> always_rings;

    /// The numbers that can be dialled (every kind but short codes), in order.
    QList<Number> dialableNumbers() const;
    /// A search as typed, prepared once: trimmed and lower-cased, and its digits.
    struct Query {
        QString text;
        QString digits;
        static Query from(const QString &typed);
    };

    /// Whether the contact matches a search: the trimmed, lower-cased query inside the name,
    /// the company or an e-mail address, or three or more of its digits inside a number (the
    /// rule of ContactSearch, which searches a whole list).
    bool matches(const QString &query) const;
    /// Sorts by name, case-insensitively by the user's locale, keeping the order of equals.
    static void sortByName(QList<Contact> &contacts);

    bool operator==(const Contact &) const = default;
};

/// The answer to moving a number: the contact that now holds it and, when the server sends
/// it, the contact it came from.
struct ContactMoved {
    Contact to;
    std::optional<Contact> source;
    bool operator==(const ContactMoved &) const = default;
};

OSTRANE_JSON_RECORD(Contact::Number, id, number, kind, label, extension)
OSTRANE_JSON_RECORD(Contact, id, name, company, notes, emails, numbers, revision, updated_at, always_rings)
OSTRANE_JSON_RECORD(ContactMoved, to, source)

} // namespace ostrane
