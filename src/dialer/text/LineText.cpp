#include "dialer/text/LineText.h"

#include "foundation/phone/PhoneNumbers.h"

namespace ostrane::Dialer {

QString callingAsLine(const MobileCallingOptions::Line &line)
{
    QString text = QStringLiteral("Calling as Ext ") + line.number;
    if (line.caller_id)
        text += QStringLiteral(" · caller ID ") + formatPhoneNumber(line.caller_id);
    return text;
}

} // namespace ostrane::Dialer
