/*
 * Accepts an update feed only when its signature matches and its fields are usable. read() decodes
 * the signature, has verifySignature() check the raw bytes, and only then parses them as JSON. A
 * condition that fails gives none, so the caller gets a whole feed or nothing.
 */
#include "platform/update/UpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

namespace ostrane {

bool verifySignature(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey)
{
    // sodium_init() returns 1 when it has already run, so only a negative value is a failure. The
    // sizes are checked first because libsodium takes bare pointers and would read past a short
    // buffer.
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

std::optional<UpdateFeed> UpdateFeed::read(const QByteArray &bytes, const QByteArray &signature,
                                           const QByteArray &publicKey)
{
    // Trimming lets the signature end in a newline, which the strict decoding would reject.
    const auto decoded = QByteArray::fromBase64Encoding(signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !verifySignature(bytes, *decoded, publicKey))
        return std::nullopt;
    // Bytes that are not a JSON object give an empty one, whose fields read as empty or zero and
    // fail the check below.
    const QJsonObject feed = QJsonDocument::fromJson(bytes).object();
    const QJsonObject package = feed.value(QStringLiteral("package")).toObject();
    UpdateFeed read{
        .version = feed.value(QStringLiteral("version")).toString(),
        .build = feed.value(QStringLiteral("build")).toInteger(),
        .notes = feed.value(QStringLiteral("notes")).toString(),
        .packageURL = QUrl(package.value(QStringLiteral("url")).toString(), QUrl::StrictMode),
        .packageSize = package.value(QStringLiteral("size")).toInteger(),
        .packageSignature = {},
    };
    const auto packageSignature = QByteArray::fromBase64Encoding(
        package.value(QStringLiteral("signature")).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A size of 536870912 bytes still passes; one byte more does not.
    if (read.version.isEmpty() || read.build <= 0 || !read.packageURL.isValid() || read.packageURL.scheme() != u"https"
        || read.packageSize <= 0 || read.packageSize > kMaxPackageSize || !packageSignature
        || packageSignature.decoded.size() != crypto_sign_BYTES)
        return std::nullopt;
    read.packageSignature = *packageSignature;
    return read;
}

} // namespace ostrane
