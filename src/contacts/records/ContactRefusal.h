#pragma once

#include "contacts/records/Contact.h"

#include <QString>

#include <exception>
#include <optional>

namespace ostrane {

/// What a refused change of a contact says: the server's code, and for "stale_revision" the
/// contact as the server holds it now, for "number_taken" the contact that holds the number.
struct ContactRefusal {
    struct Holder {
        QString id;
        QString name;
        bool operator==(const Holder &) const = default;
    };

    std::optional<QString> code;
    std::optional<Contact> current;
    std::optional<Holder> holder;

    bool isStale() const { return code == u"stale_revision"; }
    bool isNumberTaken() const { return code == u"number_taken"; }

    /// Reads any failure; never throws (a failure of another kind gives an empty refusal).
    static ContactRefusal from(const std::exception_ptr &error);

    bool operator==(const ContactRefusal &) const = default;
};

} // namespace ostrane
