#include "shell/links/PhoneLink.h"

#include <QByteArray>
#include <QStringDecoder>

namespace ostrane::PhoneLink {

namespace {

/// The scheme of a URL as written: letters, digits, "+", "-" and "." after a first letter,
/// before the first colon; empty when the text has none.
QString schemeOf(const QString &link)
{
    const qsizetype colon = link.indexOf(u':');
    if (colon <= 0)
        return {};
    const QStringView scheme = QStringView(link).first(colon);
    const auto isSchemeCharacter = [](QChar c, bool first) {
        const char16_t u = c.unicode();
        const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (first)
            return letter;
        return letter || (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.';
    };
    for (qsizetype i = 0; i < scheme.size(); ++i) {
        if (!isSchemeCharacter(scheme[i], i == 0))
            return {};
    }
    return scheme.toString().toLower();
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

/// Strict percent-decoding: none when an escape is not "%" and two hexadecimal digits, or when
/// the bytes decoded are not UTF-8.
std::optional<QString> percentDecoded(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c != '%') {
            bytes.append(c);
            continue;
        }
        if (i + 2 >= utf8.size())
            return std::nullopt;
        const int high = hexValue(char16_t(uchar(utf8.at(i + 1))));
        const int low = hexValue(char16_t(uchar(utf8.at(i + 2))));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

} // namespace

std::optional<QString> dialText(const QString &link)
{
    if (!schemes().contains(schemeOf(link)))
        return std::nullopt;
    const qsizetype colon = link.indexOf(u':');
    const QString rest = colon < 0 ? QString() : link.mid(colon + 1);
    QString withoutSlashes = rest;
    withoutSlashes.remove(QStringLiteral("//"));
    QString text = percentDecoded(withoutSlashes).value_or(rest);
    text.replace(QStringLiteral(";ext="), QStringLiteral(" x"));
    return text;
}

} // namespace ostrane::PhoneLink
