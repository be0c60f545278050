#pragma once

#include <QString>

#include <optional>

namespace ostrane {

/// A URI reference split into its parts by the generic syntax (RFC 3986), as written: nothing is
/// decoded, lower-cased or normalised, so hosts and paths can be compared as raw text (QUrl
/// lower-cases hosts and drops the brackets of IPv6 hosts). Presence is kept apart from
/// emptiness: "https://h/v1?" has an empty query, "https://h/v1" none.
struct UriReference {
    std::optional<QString> scheme;
    /// Set when the reference has an authority ("//…"), even an empty one.
    bool hasAuthority = false;
    std::optional<QString> userInfo;
    QString host;
    std::optional<QString> port;
    QString path;
    std::optional<QString> query;
    std::optional<QString> fragment;

    /// Splits text; none when it is not a URI reference (a space, a stray "%", a character that
    /// no part may hold, a malformed scheme or port).
    static std::optional<UriReference> split(QStringView text);
};

} // namespace ostrane
