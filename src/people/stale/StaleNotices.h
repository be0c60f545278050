#pragma once

#include "contacts/store/ContactsStore.h"

#include <QString>

/// The notices shown while the contacts on hand are older than the last refresh (it failed
/// after an earlier one loaded them): the list's banner and the contact pane's. Each is empty
/// while the contacts are current. Pure.
namespace ostrane::StaleNotices {

/// When the contacts on hand were loaded: the time of day in the user's locale and time zone,
/// or "your last visit" when it is not known.
QString savedTime(const ContactsStore &contacts);
/// The banner over the lists.
QString listBanner(const ContactsStore &contacts);
/// The banner of a contact's pane.
QString paneBanner(const ContactsStore &contacts);

} // namespace ostrane::StaleNotices
