/*
 * Ties paired demand and release calls to an object's lifetime; the pointer checks let a demand be
 * made without a refresher or outlive the one it had.
 */
#include "team/refresh/TenantDemand.h"

#include "team/refresh/TenantRefresh.h"

namespace ostrane {

TenantDemand::TenantDemand(TenantRefresh *refresh, QList<TenantResource> resources)
    : m_refresh(refresh)
    , m_resources(std::move(resources))
{
    if (m_refresh) {
        for (const TenantResource r : std::as_const(m_resources))
            m_refresh->demand(r);
    }
}

TenantDemand::~TenantDemand()
{
    if (m_refresh) {
        for (const TenantResource r : std::as_const(m_resources))
            m_refresh->release(r);
    }
}

} // namespace ostrane
