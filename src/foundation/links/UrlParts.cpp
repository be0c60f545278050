/*
 * Validates the text with QUrl's strict parser, then cuts the original text with a regular
 * expression and splits the authority by hand into user part, host and port. Working on the
 * original keeps its letter case, and an optional part that is absent stays distinct from an empty
 * one.
 */
#include "foundation/links/UrlParts.h"

#include <QRegularExpression>
#include <QUrl>

namespace ostrane {

namespace {

std::optional<QString> capturedPart(const QRegularExpressionMatch &match, int group)
{
    // captured() is empty for an absent group as well as an empty one; only the start of -1 tells
    // them apart. "a?" has an empty query, "a" has none.
    if (match.capturedStart(group) < 0)
        return std::nullopt;
    return match.captured(group);
}

} // namespace

std::optional<UrlParts> UrlParts::split(const QString &text)
{
    if (!QUrl(text, QUrl::StrictMode).isValid())
        return std::nullopt;

    // The generic reading of RFC 3986, appendix B; it matches every text.
    static const QRegularExpression generic(
        u"\\A(?:([^:/?#]+):)?(?://([^/?#]*))?([^?#]*)(?:\\?([^#]*))?(?:#(.*))?\\z"_qs,
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = generic.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    UrlParts parts;
    parts.scheme = match.captured(1);
    parts.path = match.captured(3);
    parts.query = capturedPart(match, 4);
    parts.fragment = capturedPart(match, 5);

    QStringView hostAndPort = match.capturedView(2);
    // The user part comes off first because it may hold a colon: "u:p@h:80" gives "u:p", "h" and
    // "80".
    if (const qsizetype at = hostAndPort.lastIndexOf(u'@'); at >= 0) {
        parts.userInfo = hostAndPort.first(at).toString();
        hostAndPort = hostAndPort.sliced(at + 1);
    }
    QStringView host = hostAndPort;
    if (hostAndPort.startsWith(u'[')) {
        const qsizetype close = hostAndPort.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        // In "[::1]:80" close is 4, so the host is the three characters "::1" and ":80" remains.
        host = hostAndPort.sliced(1, close - 1);
        hostAndPort = hostAndPort.sliced(close + 1);
        if (!hostAndPort.isEmpty() && !hostAndPort.startsWith(u':'))
            return std::nullopt;
        if (!hostAndPort.isEmpty())
            parts.port = hostAndPort.sliced(1).toString();
    } else if (const qsizetype colon = hostAndPort.indexOf(u':'); colon >= 0) {
        host = hostAndPort.first(colon);
        parts.port = hostAndPort.sliced(colon + 1).toString();
    }
    parts.host = QUrl::fromPercentEncoding(host.toUtf8());
    return parts;
}

} // namespace ostrane
