#pragma once

#include "foundation/json/FieldHash.h"
#include "foundation/json/JsonCodec.h"
#include "foundation/records/AIDisclosure.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// The `data` of the AI permissions listing: every AI feature the server knows of, with the
/// account's consent and the signed-in person's own, and whether this person may change the
/// account's. A plain value, decoded only.
struct AIPermissionsListing {
    /// A confirmation the server words: asked before consent is turned off or withdrawn.
    struct Question {
        QString title;
        QString body;
        QString accept;
        QString decline;
        bool operator==(const Question &) const = default;
    };

    /// The account-wide consent of one feature.
    struct Account {
        /// "on", "needs_update" (consent given to an older disclosure); anything else is off.
        QString state;
        std::optional<QString> accepted_by;
        std::optional<QString> accepted_at;
        std::optional<QString> version;
        bool operator==(const Account &) const = default;
    };

    /// The signed-in person's own consent to one feature.
    struct Personal {
        QString state;
        Question withdraw;
        bool operator==(const Personal &) const = default;
    };

    /// One AI feature; its key in lists is `scope`.
    struct Scope {
        QString scope;
        QString name;
        /// Offered in this account; the AI features screen lists only these.
        bool available = false;
        Account account;
        std::optional<Personal> personal;
        AIDisclosure disclosure;
        Question turn_off;
        bool operator==(const Scope &) const = default;
    };

    bool can_authorize = false;
    QList<Scope> scopes;

    bool operator==(const AIPermissionsListing &) const = default;
};

OSTRANE_JSON_RECORD(AIPermissionsListing::Question, title, body, accept, decline)
OSTRANE_JSON_RECORD(AIPermissionsListing::Account, state, accepted_by, accepted_at, version)
OSTRANE_JSON_RECORD(AIPermissionsListing::Personal, state, withdraw)
OSTRANE_JSON_RECORD(AIPermissionsListing::Scope, scope, name, available, account, personal, disclosure, turn_off)
OSTRANE_JSON_RECORD(AIPermissionsListing, can_authorize, scopes)

inline size_t qHash(const AIPermissionsListing::Question &q, size_t seed = 0)
{
    return json::hashFields(q, seed);
}
inline size_t qHash(const AIPermissionsListing::Account &a, size_t seed = 0)
{
    return json::hashFields(a, seed);
}
inline size_t qHash(const AIPermissionsListing::Personal &p, size_t seed = 0)
{
    return json::hashFields(p, seed);
}
inline size_t qHash(const AIPermissionsListing::Scope &s, size_t seed = 0)
{
    return json::hashFields(s, seed);
}

} // namespace ostrane
