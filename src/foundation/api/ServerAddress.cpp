#include "foundation/api/ServerAddress.h"

#include "foundation/api/UriReference.h"
#include "foundation/core/Errors.h"

namespace ostrane {

namespace {

[[noreturn]] void refuseAddress()
{
    throw ValidationError(
        QStringLiteral("Enter an HTTPS API address ending in /v1. Local HTTP is available only in development."));
}

bool isLoopbackHost(const QString &host)
{
    return host == u"localhost" || host == u"127.0.0.1" || host == u"[::1]";
}

QString framedPath(QStringView path)
{
    // "//api/v2//" becomes "/api/v2/"; a path of slashes alone shrinks to nothing and gives
    // "/v1/". Without the final slash, resolving a relative path would replace the last segment.
    while (path.startsWith(u'/'))
        path = path.mid(1);
    while (path.endsWith(u'/'))
        path.chop(1);
    return u'/' + (path.isEmpty() ? QStringLiteral("v1") : path.toString()) + u'/';
}

} // namespace

ServerAddress ServerAddress::parse(const QString &text, bool allowLocalHTTP)
{
    const std::optional<UriReference> parts = UriReference::split(text.trimmed());
    if (!parts || parts->host.isEmpty())
        refuseAddress();
    // Present counts even when empty: "https://h/v1?" and "https://@h" are refused.
    if (parts->userInfo || parts->query || parts->fragment)
        refuseAddress();
    const QString scheme = parts->scheme.value_or(QString());
    const bool secure = scheme == u"https";
    const bool local = allowLocalHTTP && scheme == u"http" && isLoopbackHost(parts->host);
    if (!secure && !local)
        refuseAddress();

    QString rebuilt = scheme + QStringLiteral("://") + parts->host;
    if (parts->port)
        rebuilt += u':' + *parts->port;
    rebuilt += framedPath(parts->path);
    const QUrl url(rebuilt, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw ValidationError(QStringLiteral("This server address is invalid."));
    return ServerAddress(url);
}

} // namespace ostrane
