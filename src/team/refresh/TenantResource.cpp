/*
 * Turns each kind of live data into a fixed text spelled like its enumerator.
 */
#include "team/refresh/TenantResource.h"

namespace ostrane {

QString tenantResourceName(TenantResource resource)
{
    switch (resource) {
    case TenantResource::parking:
        return QStringLiteral("parking");
    case TenantResource::calls:
        return QStringLiteral("calls");
    case TenantResource::directory:
        return QStringLiteral("directory");
    case TenantResource::ownLines:
        return QStringLiteral("ownLines");
    case TenantResource::queues:
        return QStringLiteral("queues");
    case TenantResource::phones:
        return QStringLiteral("phones");
    case TenantResource::ownAgent:
        return QStringLiteral("ownAgent");
    }
    // Reached only by a value cast from outside the listed enumerators. Without a default label,
    // compilers can warn when a new enumerator has no case.
    return {};
}

} // namespace ostrane
