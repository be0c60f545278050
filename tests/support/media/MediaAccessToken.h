#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace ostrane::test {

/// Join tokens of the media-room server: JWTs signed with HMAC-SHA256 by an API key's secret.
/// Claims: iss (the key), sub (the identity), exp, kind, video {room, roomJoin}.
class MediaAccessToken
{
public:
    static QString sign(const QJsonObject &claims, const QByteArray &secret);
    /// The claims of a token whose signature checks out and that has not expired; nothing else.
    static std::optional<QJsonObject> verify(const QString &token, const QByteArray &secret);
};

} // namespace ostrane::test
