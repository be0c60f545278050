#pragma once

#include "contacts/records/Contact.h"
#include "foundation/records/QuorvelUser.h"

#include <QString>

#include <exception>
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

/// A toast around a name ("Renamed to ", "Added to ", "Moved to ", "Removed from "): the lead,
/// the name and a full stop, unless the name ends with one already.
QString aroundName(const QString &lead, const QString &name);
/// The text of a failed request in a sheet: the first field problem the server listed, else its
/// message; any other failure's own text. Empty for a cancelled one.
QString problemText(const std::exception_ptr &error);

} // namespace ContactWords
} // namespace ostrane
