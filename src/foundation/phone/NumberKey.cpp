#include "foundation/phone/NumberKey.h"

#include "foundation/core/TextCharacters.h"

#include <algorithm>

namespace ostrane {

QString numberKey(QStringView text)
{
    const QString digits = asciiDigits(text);
    return digits.size() < 11 ? digits : digits.last(10);
}

qint64 codeOfNumberKey(QStringView key)
{
    // Up to ten digits, and how many: "0123" and "123" are two keys.
    qint64 value = 0;
    for (const QChar digit : key)
        value = value * 10 + (digit.unicode() - u'0');
    return qint64(key.size()) * 10'000'000'000 + value;
}

qint64 numberKeyCode(QStringView text)
{
    if (!std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128; }))
        return codeOfNumberKey(numberKey(text));
    // ASCII, the common case: the last ten digits read without making the key.
    qint64 value = 0;
    qint64 scale = 1;
    qsizetype digits = 0;
    for (auto c = text.crbegin(); c != text.crend() && digits < 10; ++c) {
        if (*c >= u'0' && *c <= u'9') {
            value += (c->unicode() - u'0') * scale;
            scale *= 10;
            ++digits;
        }
    }
    return qint64(digits) * 10'000'000'000 + value;
}

} // namespace ostrane
