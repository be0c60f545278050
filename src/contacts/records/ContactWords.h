#pragma once

#include "contacts/records/Contact.h"
#include "foundation/records/QuorvelUser.h"

#include <QString>

#include <optional>

namespace ostrane {

/// The fixed wording around shared contacts. Pure.
namespace ContactWords {

/// A confirmation's title and message.
struct Prompt {
    QString title;
    QString message;
    bool operator==(const Prompt &) const = default;
};

/// Who shares the contacts: "everyone at <company>" or "everyone in your household".
QString audience(const std::optional<QuorvelUser> &user);
/// Before deleting a contact.
Prompt deletePrompt(const Contact &contact, const std::optional<QuorvelUser> &user);
/// Before removing a contact's only number (which deletes the contact).
Prompt lastNumberPrompt(const Contact &contact, const std::optional<QuorvelUser> &user);

} // namespace ContactWords
} // namespace ostrane
