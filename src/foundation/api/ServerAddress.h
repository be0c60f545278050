#pragma once

#include <QString>
#include <QUrl>

namespace ostrane {

/// A checked, normalised API base address: HTTPS (plain HTTP only to a loopback host, and only
/// when local HTTP is allowed), a host, no user, password, query or fragment, and a path that
/// begins and ends with "/" (/v1/ when none was given). Every request path is resolved against
/// it, so the token only ever goes to the address the check let through. A plain value.
class ServerAddress
{
public:
    /// Checks and normalises the address text (white space and line breaks around it are
    /// ignored). Throws ValidationError with the text the sign-in screen shows.
    static ServerAddress parse(const QString &text, bool allowLocalHTTP);

    const QUrl &url() const { return m_url; }
    /// The normalised address as text: what the session stores as its record's server.
    QString text() const { return m_url.toString(QUrl::FullyEncoded); }

    bool operator==(const ServerAddress &other) const { return m_url == other.m_url; }

private:
    explicit ServerAddress(QUrl url)
        : m_url(std::move(url))
    {
    }

    QUrl m_url;
};

} // namespace ostrane
