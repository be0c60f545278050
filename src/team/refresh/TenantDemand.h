#pragma once

#include "team/refresh/TenantResource.h"

#include <QList>
#include <QPointer>

namespace ostrane {

class TenantRefresh;

/// A view's demand for some live resources: made, it demands each in order; destroyed, it
/// releases them in the same order. Demands outlive a stop and a start of the scheduler, so a
/// view shown across a new sign-in keeps its resources live. Main thread.
class TenantDemand
{
public:
    TenantDemand(TenantRefresh *refresh, QList<TenantResource> resources);
    ~TenantDemand();
    TenantDemand(const TenantDemand &) = delete;
    TenantDemand &operator=(const TenantDemand &) = delete;

private:
    QPointer<TenantRefresh> m_refresh;
    QList<TenantResource> m_resources;
};

} // namespace ostrane
