/*
 * Builds and checks tokens of three base64url parts joined by dots: header, claims and an
 * HMAC-SHA256 over the first two. Both directions compute the third part with the same helper, so
 * signing and checking cannot drift apart.
 */
#include "support/media/MediaAccessToken.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace ostrane::test {

namespace {
constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray signature(const QByteArray &signedPart, const QByteArray &secret)
{
    return QMessageAuthenticationCode::hash(signedPart, secret, QCryptographicHash::Sha256).toBase64(base64url);
}
} // namespace

QString MediaAccessToken::sign(const QJsonObject &claims, const QByteArray &secret)
{
    const QByteArray header = QJsonDocument(QJsonObject{{u"alg"_qs, u"HS256"_qs}, {u"typ"_qs, u"JWT"_qs}})
                                  .toJson(QJsonDocument::Compact)
                                  .toBase64(base64url);
    const QByteArray body = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(base64url);
    const QByteArray signedPart = header + '.' + body;
    return QString::fromLatin1(signedPart + '.' + signature(signedPart, secret));
}

std::optional<QJsonObject> MediaAccessToken::verify(const QString &token, const QByteArray &secret)
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return std::nullopt;
    // The signature covers the encoded text as received, so the claims are not encoded anew for
    // the comparison.
    const QByteArray signedPart = parts[0] + '.' + parts[1];
    if (signature(signedPart, secret) != parts[2])
        return std::nullopt;
    const QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], base64url)).object();
    const qint64 leeway = 60;
    // With exp 1000 a token passes until the clock reads 1060 and fails from 1061. A missing exp
    // reads as 0 and so counts as expired.
    if (claims.value(u"exp"_qs).toInteger() + leeway < QDateTime::currentSecsSinceEpoch())
        return std::nullopt;
    return claims;
}

} // namespace ostrane::test
