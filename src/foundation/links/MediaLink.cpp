/*
 * Tests the parts of the address as written and returns the strictly parsed QUrl only when they
 * pass; otherwise it throws.
 */
#include "foundation/links/MediaLink.h"

#include "foundation/core/Errors.h"
#include "foundation/links/UrlParts.h"

namespace ostrane {

namespace {

bool isLoopbackMediaHost(const QString &host)
{
    // UrlParts drops an IPv6 literal's brackets, so "[::1]:8080" arrives here as "::1".
    return host == u"localhost" || host == u"127.0.0.1" || host == u"::1";
}

} // namespace

QUrl MediaLink::playableURL(bool allowLocalHTTP) const
{
    // Scheme and host are compared as written: QUrl would lower-case them.
    const std::optional<UrlParts> parts = UrlParts::split(url);
    // The user part and fragment are tested for presence, so an empty one is refused too.
    const bool playable = parts && !parts->host.isEmpty() && !parts->userInfo && !parts->fragment
        && (parts->scheme == u"https"
            || (allowLocalHTTP && parts->scheme == u"http" && isLoopbackMediaHost(parts->host)));
    QUrl address(url, QUrl::StrictMode);
    if (!playable || !address.isValid())
        throw ValidationError(u"The server returned an audio address this app can’t play."_qs);
    return address;
}

} // namespace ostrane
