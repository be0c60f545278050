/*
 * Answers service questions and builds resource paths from the decoded tenant alone.
 */
#include "foundation/records/QuorvelUser.h"

#include "foundation/core/PathSegment.h"

namespace ostrane {

bool QuorvelUser::hasService(Service service) const
{
    if (tenant.kind != AccountKind::business)
        return service == Service::hosted_pbx;
    const QString text = json::enumText(service);
    // An empty list grants nothing; only an absent one falls back to hosted_pbx.
    if (!tenant.active_services)
        return text == json::enumText(Service::hosted_pbx);
    return tenant.active_services->contains(text);
}

QString QuorvelUser::tenantPath(const QString &subPath) const
{
    // Only the id goes through pathSegment; subPath is appended unchanged.
    const QString path = QStringLiteral("tenants/") + pathSegment(tenant.id);
    return subPath.isEmpty() ? path : path + u'/' + subPath;
}

} // namespace ostrane
