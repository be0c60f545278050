#include "foundation/links/QuorvelWeb.h"

#include "foundation/links/UrlParts.h"

namespace ostrane {

std::optional<QuorvelWeb> QuorvelWeb::forUser(const QuorvelUser &user)
{
    const std::optional<QString> &host = user.partner.quorvel_host;
    if (!host)
        return std::nullopt;
    const QString text = u"https://"_qs + *host + u'/';
    // Compared as written: QUrl's host would be lower-cased and lose an IPv6 literal's brackets.
    const std::optional<UrlParts> parts = UrlParts::split(text);
    if (!parts || parts->host.isEmpty() || parts->host != *host)
        return std::nullopt;
    return QuorvelWeb{QUrl(text, QUrl::StrictMode)};
}

} // namespace ostrane
