#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ostrane::PhoneLink {

/// What a phone link dials: the number and the extension it names.
struct Target {
    /// ASCII digits, "*" and "#", with "+" in front of a global number; at most 32 characters.
    QString number;
    /// 1 to 6 ASCII digits, from ";ext=".
    std::optional<QString> extension;
    bool operator==(const Target &) const = default;
};

/// The number and extension of a "tel:" or "callto:" link (the scheme in any letter case), read
/// the standard way: what follows the first colon, without "//", percent-decoded; the number
/// before the first ";" (digits of any script read as their ASCII digits; "-", ".", "(", ")"
/// and blanks only separate them), then parameters, of which ";ext=" is the extension. A
/// subaddress and parameters this application does not know are not part of the number and are
/// left out. None for a link of any other scheme.
///
/// A link is dialled exactly as it names its number, or not at all: throws ValidationError with
/// the person's message for a link without a number, with characters a number does not hold, a
/// number longer than 32 characters, an extension other than 1 to 6 digits, or a number local
/// to a context (";phone-context=") this application cannot dial from. Pure; any thread.
std::optional<Target> target(const QString &link);

/// The URL schemes this application dials.
inline const QStringList &schemes()
{
    static const QStringList names{QStringLiteral("tel"), QStringLiteral("callto")};
    return names;
}

} // namespace ostrane::PhoneLink
