/*
 * Looks up reply headers by a linear search and turns raw values into a length or a text, giving
 * no value where the header cannot be read. contentLength and decodedText both start from value(),
 * so only the first header of a name counts, even if a later one would be readable.
 */
#include "foundation/api/ReplyHeaders.h"

#include <QStringDecoder>

#include <algorithm>

namespace ostrane {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// Strict percent decoding: a "%" not followed by two hexadecimal digits spoils the whole text.
std::optional<QByteArray> percentDecoded(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two characters must follow: in "%4" the index 0 + 2 reaches the size 2 and the text is
        // refused, while "%41" gives 4 * 16 + 1 = 65, the letter A.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

} // namespace

std::optional<QByteArray> ReplyHeaders::value(const QByteArray &name) const
{
    for (const auto &[key, value] : m_pairs) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

std::optional<qint64> ReplyHeaders::contentLength() const
{
    const std::optional<QByteArray> field = value("Content-Length");
    if (!field)
        return std::nullopt;
    std::optional<qint64> length;
    for (const QByteArray &part : field->split(',')) {
        const QByteArray digits = part.trimmed();
        // Digits are checked first because toLongLong would also accept a sign; it then clears ok
        // on overflow. "42, 43" and "42," both give none, the latter through its empty last part.
        bool ok =
            !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        const qint64 each = ok ? digits.toLongLong(&ok) : 0;
        if (!ok || (length && *length != each))
            return std::nullopt;
        length = each;
    }
    return length;
}

std::optional<QString> ReplyHeaders::decodedText(const QByteArray &name) const
{
    const std::optional<QByteArray> raw = value(name);
    if (!raw)
        return std::nullopt;
    const std::optional<QByteArray> bytes = percentDecoded(*raw);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    // Trimming follows decoding, so escaped blanks go too: "%20" ends as none.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace ostrane
