#pragma once

#include "foundation/records/AIPermissionsListing.h"

#include <QList>
#include <QString>

namespace ostrane {

/// The wording and the buttons of the AI features group, one row per feature the account is
/// offered. Pure functions of the listing.
namespace AIFeatureRows {

/// What a row's button starts.
enum class Action {
    turnOn, ///< the consent sheet for the feature's disclosure
    turnOff, ///< the confirmation of turning the feature off for the account
    withdrawMine ///< the confirmation of withdrawing the person's own permission
};

struct Control {
    QString title;
    Action action;
    bool operator==(const Control &) const = default;
};

/// "On", "Permission needs updating" or "Off" for a consent state as the server sends it.
QString stateText(const QString &state);
/// "For the account: On, allowed by Ada. Your manual requests: Off."
QString scopeLine(const AIPermissionsListing::Scope &scope);
/// The row's buttons, left to right. Only the server decides who may change the account's state.
QList<Control> scopeControls(const AIPermissionsListing::Scope &scope, bool canAuthorize);
/// The scopes the group lists: the available ones, in the server's order.
QList<AIPermissionsListing::Scope> shownScopes(const AIPermissionsListing &listing);

} // namespace AIFeatureRows

} // namespace ostrane
