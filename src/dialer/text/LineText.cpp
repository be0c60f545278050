/*
 * Words the dialer's sentences about a calling line; the 911 notice embeds the result of the
 * emergency address lookup, so both give the same address and the same fallback.
 */
#include "dialer/text/LineText.h"

#include "foundation/core/PlatformWords.h"
#include "foundation/phone/PhoneNumbers.h"

namespace ostrane::Dialer {

QString callingAsLine(const MobileCallingOptions::Line &line)
{
    QString text = QStringLiteral("Calling as Ext ") + line.number;
    if (line.caller_id)
        text += QStringLiteral(" · caller ID ") + formatPhoneNumber(line.caller_id);
    return text;
}

QString emergencyAddress(const std::optional<MobileCallingOptions::Line> &line)
{
    // Tested in this order because the location can only be read from a line that exists.
    if (line && line->emergency_location)
        return line->emergency_location->address;
    return QStringLiteral("no address");
}

QString e911Notice(const MobileCallingOptions::Line &line)
{
    return QStringLiteral("911 calls from ") + PlatformWords::thisComputer() + QStringLiteral(" report ")
        + emergencyAddress(line);
}

} // namespace ostrane::Dialer
