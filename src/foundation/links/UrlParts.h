#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace ostrane {

/// The components of an absolute or relative URL text as it was written. QUrl lower-cases the
/// scheme and the host and forgets an empty user part; where the address of a link or a site
/// must be compared as text, these parts are compared instead.
struct UrlParts {
    /// As written, without the colon; empty when there is none.
    QString scheme;
    /// Everything before the last "@" of the authority, when there is an "@" (even with
    /// nothing before it): a user name, a password or both.
    std::optional<QString> userInfo;
    /// As written but percent-decoded; an IP literal without its brackets ("::1").
    QString host;
    std::optional<QString> port;
    QString path;
    std::optional<QString> query;
    /// Present after a "#", even an empty one.
    std::optional<QString> fragment;

    /// The parts of `text`, or none when it is not a URL by QUrl's strict reading.
    static std::optional<UrlParts> split(const QString &text);
};

} // namespace ostrane
