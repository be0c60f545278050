/*
 * Turns address-book people into dialer rows, one for each of their numbers that survives cleaning
 * and normalisation. Input order is kept.
 */
#include "dialer/entries/ContactEntries.h"

#include "foundation/core/Errors.h"
#include "foundation/core/PlatformWords.h"
#include "foundation/phone/PhoneNumbers.h"

namespace ostrane::Dialer {

QList<Entry> deviceContactEntries(const QList<DevicePerson> &people)
{
    QList<Entry> entries;
    for (const DevicePerson &person : people) {
        for (const QString &written : person.numbers) {
            // Formatting is dropped before normalising: (415) 555-0100 becomes 4155550100. The
            // range test admits ASCII digits alone, where QChar::isDigit would also let through
            // digits of other scripts.
            QString kept;
            for (const QChar c : written) {
                if ((c >= u'0' && c <= u'9') || c == u'+')
                    kept += c;
            }
            QString number;
            try {
                number = normalizedPhoneNumber(kept);
            } catch (const ValidationError &) {
                // A number that cannot be normalised skips just itself; the person's other numbers
                // still get their rows.
                continue;
            }
            entries << Entry{.key = u"device:"_qs + number + u':' + person.name,
                             .kind = Entry::Kind::person,
                             .number = number,
                             .name = person.name,
                             .title = person.name,
                             .detail = formatPhoneNumber(number),
                             .source = QStringLiteral("On ") + PlatformWords::thisComputer()};
        }
    }
    return entries;
}

} // namespace ostrane::Dialer
