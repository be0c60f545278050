/*
 * Encodes an id for a path; percent-encoding leaves dots unchanged, so "." and ".." are refused
 * beforehand.
 */
#include "foundation/core/PathSegment.h"

#include "foundation/core/Errors.h"

#include <QUrl>

namespace ostrane {

QString pathSegment(const QString &id)
{
    if (id.isEmpty() || id == u"." || id == u"..")
        throw ValidationError(QStringLiteral("The server sent an id that can’t be used in a request."));
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace ostrane
