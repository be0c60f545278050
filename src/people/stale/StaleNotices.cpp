/*
 * Words the banners for contacts left over from a failed refresh, with being offline told apart
 * from other failures and the time taken from savedTime.
 */
#include "people/stale/StaleNotices.h"

#include "history/days/LocalizedDates.h"

#include <QTimeZone>

namespace ostrane::StaleNotices {

namespace {

bool stale(const ContactsStore &contacts)
{
    // An error alone is not enough: before a first load there are no older contacts to speak of.
    return contacts.loaded() && contacts.refreshError();
}

} // namespace

QString savedTime(const ContactsStore &contacts)
{
    // The fallback has to fit after "saved at" and "as of" in the banners.
    return contacts.savedAt() ? LocalizedDates::timeOfDay(*contacts.savedAt(), QTimeZone::systemTimeZone())
                              : u"your last visit"_qs;
}

QString listBanner(const ContactsStore &contacts)
{
    if (!stale(contacts))
        return {};
    if (contacts.offline())
        return u"You’re offline. These are the contacts saved at "_qs + savedTime(contacts)
            + u". Adding and editing are off until you’re back online."_qs;
    // The error can be read here because stale() has found it set.
    return u"Contacts couldn’t be refreshed. These are the contacts saved at "_qs + savedTime(contacts)
        + u". Adding and editing are off until they load. "_qs + *contacts.refreshError();
}

QString paneBanner(const ContactsStore &contacts)
{
    if (!contacts.refreshError())
        return {};
    if (contacts.offline())
        return u"Offline. Details as of "_qs + savedTime(contacts) + u". Editing is off."_qs;
    return u"Contacts couldn’t be refreshed. Details as of "_qs + savedTime(contacts)
        + u". Editing is off until they load."_qs;
}

} // namespace ostrane::StaleNotices
