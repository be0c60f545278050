#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace ostrane {

/// One release as the signed update feed announces it.
struct UpdateFeed {
    QString version;
    qint64 build = 0;
    QString notes;
    QUrl packageURL;
    qint64 packageSize = 0;
    /// The Ed25519 signature of the whole package file.
    QByteArray packageSignature;

    /// The largest package taken.
    static constexpr qint64 kMaxPackageSize = 512LL * 1024 * 1024;

    /// The feed, when `signature` (base64) is the key's signature of exactly these bytes and
    /// the feed is complete: a version, a build, an HTTPS package address, a size within the
    /// limit and a signature of the package. None otherwise.
    static std::optional<UpdateFeed> read(const QByteArray &bytes, const QByteArray &signature,
                                          const QByteArray &publicKey);
};

/// Whether `signature` (64 raw bytes) is the Ed25519 signature of `message` by `publicKey`
/// (32 raw bytes).
bool verifySignature(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey);

} // namespace ostrane
