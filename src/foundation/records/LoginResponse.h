#pragma once

#include "foundation/json/JsonCodec.h"
#include "foundation/records/QuorvelUser.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// One account a login may choose at sign-in; identified by `tenant_id`.
struct TenantChoice {
    QString tenant_id;
    QString name;
    bool operator==(const TenantChoice &) const = default;
};
OSTRANE_JSON_RECORD(TenantChoice, tenant_id, name)

/// The answer of the sign-in request. Every field is optional here; sign-in decides which
/// combinations it accepts.
struct LoginResponse {
    std::optional<QString> access_token;
    /// Server timestamp of the token's expiry (QuorvelDate::parse).
    std::optional<QString> expires_at;
    std::optional<QuorvelUser> user;
    std::optional<bool> requires_tenant_selection;
    /// The accounts to choose from, in the server's order.
    std::optional<QList<TenantChoice>> tenants;
    bool operator==(const LoginResponse &) const = default;
};
OSTRANE_JSON_RECORD(LoginResponse, access_token, expires_at, user, requires_tenant_selection, tenants)

} // namespace ostrane
