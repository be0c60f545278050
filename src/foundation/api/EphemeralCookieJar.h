#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace ostrane {

/// A cookie jar that keeps nothing and offers nothing: requests carry only the bearer token,
/// never state a server planted earlier.
class EphemeralCookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

} // namespace ostrane
