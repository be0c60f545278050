/*
 * Joins server and token with a line feed before hashing, so "ab" with "c" and "a" with "bc" give
 * different bytes.
 */
#include "foundation/session/SessionBindingDigest.h"

#include <QCryptographicHash>

namespace ostrane {

QString sessionBindingDigest(const QString &server, const QString &token)
{
    const QByteArray bytes = server.toUtf8() + '\n' + token.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace ostrane
