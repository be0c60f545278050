#include "shell/links/PhoneLink.h"

#include "foundation/core/Errors.h"
#include "foundation/core/TextCharacters.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>

namespace ostrane::PhoneLink {

namespace {

constexpr qsizetype kMaxNumber = 32;
constexpr qsizetype kMaxExtension = 6;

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

/// The ASCII digits, "*" and "#" of a link's number, with "+" when it comes first; none when it
/// holds anything else than those and visual separators, or no digit at all.
std::optional<QString> numberOf(QStringView text)
{
    QString number;
    bool digits = false;
    for (const QStringView character : graphemes(text)) {
        if (const std::optional<char16_t> digit = asciiDigit(character)) {
            number += QChar(*digit);
            digits = true;
            continue;
        }
        if (character.size() != 1)
            return std::nullopt;
        const QChar c = character.front();
        // A plus leads the number; star and hash are keys; the rest only separates digits.
        if ((c == u'+' && number.isEmpty()) || c == u'*' || c == u'#')
            number += c;
        else if (!isBlank(c) && !QStringView(u"-.()").contains(c))
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    return number;
}

QString notANumber()
{
    return QStringLiteral("This phone link does not name a number this app can dial.");
}

} // namespace

std::optional<Target> target(const QString &link)
{
    if (!schemes().contains(schemeOf(link)))
        return std::nullopt;
    const qsizetype colon = link.indexOf(u':');
    QString rest = link.mid(colon + 1);
    rest.remove(QStringLiteral("//"));
    const QString text = percentDecoded(rest).value_or(rest);

    const QList<QStringView> parts = QStringView(text).split(u';');
    const std::optional<QString> number = numberOf(parts.front());
    if (!number || number->size() > kMaxNumber)
        throw ValidationError(notANumber());
    Target found{*number, std::nullopt};
    for (const QStringView parameter : parts.sliced(1)) {
        const qsizetype equals = parameter.indexOf(u'=');
        const QStringView name = trimmedBlanks(parameter.first(equals < 0 ? parameter.size() : equals));
        const QStringView value = equals < 0 ? QStringView() : parameter.sliced(equals + 1);
        if (name.compare(u"phone-context", Qt::CaseInsensitive) == 0) {
            throw ValidationError(QStringLiteral(
                "This phone link names a number local to another network. Dial it with its full number instead."));
        }
        if (name.compare(u"ext", Qt::CaseInsensitive) != 0)
            continue; // a subaddress or another parameter: not digits of the number
        const std::optional<QString> extension = numberOf(value);
        if (found.extension || !extension || extension->size() > kMaxExtension
            || !std::all_of(extension->cbegin(), extension->cend(), [](QChar c) { return c.isDigit(); })) {
            throw ValidationError(QStringLiteral("The extension in this phone link is not 1 to 6 digits."));
        }
        found.extension = extension;
    }
    return found;
}

} // namespace ostrane::PhoneLink
