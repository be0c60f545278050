/*
 * Turns the account's AI permission listing into the sentence and buttons of each feature, without
 * keeping state or sending requests.
 */
#include "settings/ai/AIFeatureRows.h"

namespace ostrane::AIFeatureRows {

QString stateText(const QString &state)
{
    if (state == u"on")
        return QStringLiteral("On");
    if (state == u"needs_update")
        return QStringLiteral("Permission needs updating");
    // Any state not recognised above also reads as "Off".
    return QStringLiteral("Off");
}

QString scopeLine(const AIPermissionsListing::Scope &scope)
{
    QString line = u"For the account: "_qs + stateText(scope.account.state);
    if (scope.account.state == u"on" && scope.account.accepted_by)
        line += u", allowed by "_qs + *scope.account.accepted_by;
    // The personal part appears only if the scope has one, whatever the account's state is.
    if (scope.personal)
        line += u". Your manual requests: "_qs + stateText(scope.personal->state);
    return line + u'.';
}

QList<Control> scopeControls(const AIPermissionsListing::Scope &scope, bool canAuthorize)
{
    QList<Control> controls;
    if (canAuthorize) {
        // "needs_update" gets "Turn on…" too, so the consent can be given again.
        if (scope.account.state == u"on")
            controls.append({QStringLiteral("Turn off…"), Action::turnOff});
        else
            controls.append({QStringLiteral("Turn on…"), Action::turnOn});
    }
    // Does not depend on canAuthorize: a person may withdraw their own permission without any
    // right over the account's.
    if (scope.personal && scope.personal->state != u"off")
        controls.append({QStringLiteral("Withdraw mine…"), Action::withdrawMine});
    return controls;
}

QList<AIPermissionsListing::Scope> shownScopes(const AIPermissionsListing &listing)
{
    QList<AIPermissionsListing::Scope> shown;
    for (const auto &scope : listing.scopes) {
        if (scope.available)
            shown.append(scope);
    }
    return shown;
}

} // namespace ostrane::AIFeatureRows
