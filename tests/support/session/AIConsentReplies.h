#pragma once

#include "support/StubApiServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace ostrane::test {

/// A disclosure as the server sends it; title, body and labels name the scope, so a test can
/// tell on screen which one it sees.
inline QJsonObject aiDisclosure(const QString &kind, const QString &scope, const QString &version)
{
    return QJsonObject{
        {QStringLiteral("scope"), scope},
        {QStringLiteral("kind"), kind},
        {QStringLiteral("version"), version},
        {QStringLiteral("title"), QStringLiteral("Summaries of ") + scope},
        {QStringLiteral("body"),
         QJsonArray{QStringLiteral("Recordings of ") + scope + QStringLiteral(" go to our AI provider.")}},
        {QStringLiteral("accept"), QStringLiteral("Allow ") + scope},
        {QStringLiteral("decline"), QStringLiteral("Not ") + scope},
        {QStringLiteral("processors"), QJsonArray{QStringLiteral("Provider")}}};
}

/// The 403 of a request that needs consent to these disclosures first.
inline StubResponse aiConsentRequired(const QJsonArray &permissions)
{
    return StubResponse::json(
        403,
        QJsonObject{{QStringLiteral("error"),
                     QJsonObject{{QStringLiteral("code"), QStringLiteral("ai_permission_required")},
                                 {QStringLiteral("message"), QStringLiteral("AI permission is required.")},
                                 {QStringLiteral("permissions"), permissions}}}});
}

/// A confirmation question of the listing ("Are you sure?", "Yes", "No").
inline QJsonObject aiPermissionsQuestion(const QString &title)
{
    return QJsonObject{{QStringLiteral("title"), title},
                       {QStringLiteral("body"), QStringLiteral("Are you sure?")},
                       {QStringLiteral("accept"), QStringLiteral("Yes")},
                       {QStringLiteral("decline"), QStringLiteral("No")}};
}

/// One feature of the listing, "Feature <id>": its account state (allowed by "Ada Owner"), its
/// personal state when not empty, an account disclosure of version 4 ("Turn on <id>"), and
/// the questions "Turn off <id>?" and "Withdraw <id>?".
inline QJsonObject aiPermissionsScope(const QString &id, const QString &account = QStringLiteral("on"),
                                      const QString &personal = {}, bool available = true)
{
    QJsonObject disclosure = aiDisclosure(QStringLiteral("account"), id, QStringLiteral("4"));
    disclosure[QStringLiteral("title")] = QStringLiteral("Turn on ") + id;
    QJsonObject scope{
        {QStringLiteral("scope"), id},
        {QStringLiteral("name"), QStringLiteral("Feature ") + id},
        {QStringLiteral("available"), available},
        {QStringLiteral("account"),
         QJsonObject{{QStringLiteral("state"), account}, {QStringLiteral("accepted_by"), QStringLiteral("Ada Owner")}}},
        {QStringLiteral("disclosure"), disclosure},
        {QStringLiteral("turn_off"), aiPermissionsQuestion(QStringLiteral("Turn off ") + id + u'?')}};
    if (!personal.isEmpty()) {
        scope[QStringLiteral("personal")] =
            QJsonObject{{QStringLiteral("state"), personal},
                        {QStringLiteral("withdraw"), aiPermissionsQuestion(QStringLiteral("Withdraw ") + id + u'?')}};
    }
    return scope;
}

/// A reply of the AI permissions resource: the listing with these scopes.
inline StubResponse aiPermissionsListing(bool canAuthorize, const QJsonArray &scopes = {})
{
    return StubResponse::data(
        QJsonObject{{QStringLiteral("can_authorize"), canAuthorize}, {QStringLiteral("scopes"), scopes}});
}

} // namespace ostrane::test
