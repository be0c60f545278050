#pragma once

#include "contacts/records/Contact.h"
#include "dialer/entries/DialerEntry.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// The first contact that owns the number: its stored number equals the number's international
/// form and has no extension. None for text that is no phone number. Pure.
std::optional<Contact> contactForNumber(const QList<Contact> &contacts, const QString &number);

/// The number's international form; none for text that is no phone number. Pure.
std::optional<QString> normalizedNumber(const QString &number);

/// The contact's first entry that is the number: its stored number equals the number's
/// international form, and it has no extension. Pure.
std::optional<Contact::Number> entryForNumber(const Contact &contact, const QString &number);

/// The dialer's entries for the contacts' dialable numbers, in order. Pure.
QList<Dialer::Entry> contactDialerEntries(const QList<Contact> &contacts);

} // namespace ostrane
