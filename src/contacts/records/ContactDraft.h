#pragma once

#include "contacts/records/Contact.h"
#include "foundation/api/APIError.h"
#include "foundation/api/JSONValue.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>

namespace ostrane {

/// The editable form of a contact that the contact editor works on. A value.
struct ContactDraft {
    /// One number row of the editor.
    struct Number {
        /// Names the row inside the editor only; never sent.
        QUuid id = QUuid::createUuid();
        std::optional<QString> label;
        /// As typed, or the display form when the row came from a contact.
        QString number;
        QString ext;
        QString kind = QStringLiteral("external");
        bool operator==(const Number &) const = default;
    };

    /// The server's objections to a save, placed on the draft.
    struct Problems {
        /// By field name: "name", "company" or "notes".
        QMap<QString, QString> fields;
        /// By row position in `numbers`.
        QMap<int, QString> numberRows;
        /// By position in `emails`.
        QMap<int, QString> emailRows;
        /// What belongs to no field or row, in the order received.
        QList<QString> general;
        bool isEmpty() const
        {
            return fields.isEmpty() && numberRows.isEmpty() && emailRows.isEmpty() && general.isEmpty();
        }
        bool operator==(const Problems &) const = default;
    };

    QString name;
    QList<Number> numbers;
    QList<QString> emails;
    QString company;
    QString notes;
    std::optional<bool> alwaysRings;

    /// A new contact with one number row.
    static ContactDraft withNumber(const QString &number, std::optional<QString> label = std::nullopt);
    /// The draft of an existing contact.
    static ContactDraft fromContact(const Contact &contact);

    /// The rows that a save sends: those whose number is not blank, in order.
    QList<Number> sentRows() const;
    /// The JSON body of a save (the update adds "revision").
    JSONObject body() const;
    /// Places the field errors of a refused save (made from this draft) on its fields and rows.
    Problems validate(const QList<APIError::Field> &errors) const;

    bool operator==(const ContactDraft &) const = default;
};

} // namespace ostrane
