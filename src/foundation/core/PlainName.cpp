/*
 * Cleans a name one UTF-16 unit at a time, copying it only when some unit needs replacing or
 * dropping.
 */
#include "foundation/core/PlainName.h"

#include <algorithm>

namespace ostrane {

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

bool isLineSpace(char16_t c)
{
    return (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isDirectionControl(char16_t c)
{
    return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString plainName(QString text)
{
    const auto unclean = [](QChar c) {
        const char16_t u = c.unicode();
        return isControl(u) || isLineSpace(u) || isDirectionControl(u);
    };
    if (std::none_of(text.cbegin(), text.cend(), unclean))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        // Tested before unclean(), because tabs and line feeds are controls too and would be
        // dropped, running two words together. A carriage return with its line feed gives two
        // spaces.
        if (isLineSpace(c.unicode()))
            out += u' ';
        else if (!unclean(c))
            out += c;
    }
    return out;
}

} // namespace ostrane
