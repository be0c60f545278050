#pragma once

#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// The user's role in the account.
enum class Role { owner, admin, staff };
OSTRANE_JSON_ENUM(Role, owner, admin, staff)

/// Whether an account is a household or a company.
enum class AccountKind { residential, business };
OSTRANE_JSON_ENUM(AccountKind, residential, business)

/// The signed-in user as the server describes it (`me`, sign-in). A plain value: decoded,
/// encoded for the stored session, compared field by field; safe to read from any thread.
struct QuorvelUser {
    /// The services an account can have; each stands for its own name in `active_services`.
    enum class Service { hosted_pbx, sip_trunking, virtual_fax, contact_center, messaging };

    /// The account (company or household) the login belongs to.
    struct Tenant {
        QString id;
        AccountKind kind = AccountKind::residential;
        QString name;
        /// Absent is not empty: see hasService().
        std::optional<QList<QString>> active_services;
        std::optional<bool> call_transcription;
        std::optional<QString> quorvel_visibility;
        bool operator==(const Tenant &) const = default;
    };

    /// The partner company that supports the account.
    struct Partner {
        QString name;
        std::optional<QString> logo_url;
        std::optional<QString> logo_small_url;
        std::optional<QString> support_phone;
        std::optional<QString> support_email;
        /// Host name of the partner's web administration site.
        std::optional<QString> quorvel_host;
        bool operator==(const Partner &) const = default;
    };

    QString user_id;
    /// "tenant" for a user of the account itself; other values are kept as sent.
    QString user_type;
    std::optional<QString> username;
    std::optional<QString> phone_username;
    std::optional<QString> email;
    bool email_verified = false;
    bool must_set_password = false;
    Role role = Role::staff;
    std::optional<QString> person_id;
    std::optional<QString> person_name;
    std::optional<QString> default_line_id;
    Tenant tenant;
    Partner partner;

    /// A household account has the hosted phone system and nothing else. A business account
    /// has what `active_services` lists (exact text), or only the hosted phone system when
    /// the server sends no list at all.
    bool hasService(Service service) const;
    bool isOwnerOrAdmin() const { return role == Role::owner || role == Role::admin; }
    /// The path of a resource of the account: "tenants/" + the tenant id as one path segment,
    /// then "/" + subPath when subPath is not empty. Throws ValidationError for an id that
    /// names no resource (empty, "." or "..").
    QString tenantPath(const QString &subPath) const;

    bool operator==(const QuorvelUser &) const = default;
};

OSTRANE_JSON_ENUM(QuorvelUser::Service, hosted_pbx, sip_trunking, virtual_fax, contact_center, messaging)
OSTRANE_JSON_RECORD(QuorvelUser::Tenant, id, kind, name, active_services, call_transcription, quorvel_visibility)
OSTRANE_JSON_RECORD(QuorvelUser::Partner, name, logo_url, logo_small_url, support_phone, support_email, quorvel_host)
OSTRANE_JSON_RECORD(QuorvelUser, user_id, user_type, username, phone_username, email, email_verified, must_set_password,
                    role, person_id, person_name, default_line_id, tenant, partner)

} // namespace ostrane
