// Phone-number formatting: any text formats without fault, and a typed number either normalises
// to "+" and ASCII digits, stable when normalised again, or is refused with ValidationError.
#include "FuzzInput.h"

#include "foundation/core/Errors.h"
#include "foundation/phone/PhoneNumbers.h"

using namespace ostrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString input = fuzz::text(data, size);
    formatPhoneNumber(input);
    QString normalized;
    try {
        normalized = normalizedPhoneNumber(input);
    } catch (const ValidationError &) {
        return 0;
    }
    if (!normalized.startsWith(u'+'))
        fuzz::fail("a normalised number without its +");
    for (const QChar c : QStringView(normalized).mid(1)) {
        if (c < u'0' || c > u'9')
            fuzz::fail("a normalised number with a character other than an ASCII digit");
    }
    if (normalizedPhoneNumber(normalized) != normalized)
        fuzz::fail("normalising a normalised number changes it");
    formatPhoneNumber(normalized);
    return 0;
}
