#pragma once

#include <array>

namespace ostrane {

/// The kinds of live data of the account that the client keeps current, in their fixed order:
/// every loop over them walks this order.
enum class TenantResource { parking, calls, directory, ownLines, queues, phones, ownAgent };

inline constexpr std::array<TenantResource, 7> kTenantResources{
    TenantResource::parking, TenantResource::calls,  TenantResource::directory, TenantResource::ownLines,
    TenantResource::queues,  TenantResource::phones, TenantResource::ownAgent};

} // namespace ostrane
