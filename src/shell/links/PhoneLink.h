#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ostrane::PhoneLink {

/// The dial text of a "tel:" or "callto:" link (the scheme in any letter case): what follows
/// the first colon, without "//", percent-decoded (kept as written when an escape is malformed),
/// with ";ext=" read as " x". None for a link of any other scheme. The text comes from outside:
/// the caller dials only what the dial text rules keep of it. Pure; any thread.
std::optional<QString> dialText(const QString &link);

/// The URL schemes this application dials.
inline const QStringList &schemes()
{
    static const QStringList names{QStringLiteral("tel"), QStringLiteral("callto")};
    return names;
}

} // namespace ostrane::PhoneLink
