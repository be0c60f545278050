#include "foundation/records/QuorvelUser.h"

namespace ostrane {

bool QuorvelUser::hasService(Service service) const
{
    if (tenant.kind != AccountKind::business)
        return service == Service::hosted_pbx;
    const QString text = json::enumText(service);
    if (!tenant.active_services)
        return text == json::enumText(Service::hosted_pbx);
    return tenant.active_services->contains(text);
}

} // namespace ostrane
