#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

/// JSON of the account's calls in progress as the server sends them, for the team tests.
namespace ostrane::test::TeamJson {

/// One call in progress with one answered leg on the extension.
inline QJsonObject call(const QString &id, const QString &startedAt, const QString &extension = QStringLiteral("201"))
{
    const QJsonObject leg{{QStringLiteral("leg"), id + QStringLiteral("-leg")},
                          {QStringLiteral("extension"), extension},
                          {QStringLiteral("name"), QStringLiteral("Ann Lee")},
                          {QStringLiteral("state"), QStringLiteral("answered")},
                          {QStringLiteral("listen"), true}};
    return {{QStringLiteral("id"), id},
            {QStringLiteral("direction"), QStringLiteral("outbound")},
            {QStringLiteral("state"), QStringLiteral("active")},
            {QStringLiteral("started_at"), startedAt},
            {QStringLiteral("dialed"), QStringLiteral("5550100")},
            {QStringLiteral("people"), QJsonArray{leg}}};
}

/// A live snapshot at a version.
inline QJsonObject snapshot(qint64 version, const QJsonArray &calls, const QJsonArray &onACall = {})
{
    return {{QStringLiteral("live"), true},
            {QStringLiteral("as_of"), QStringLiteral("2030-01-01T12:00:00Z")},
            {QStringLiteral("calls"), calls},
            {QStringLiteral("on_a_call"), onACall},
            {QStringLiteral("version"), version}};
}

/// A live change record from one version to the next.
inline QJsonObject delta(qint64 from, qint64 version, const QJsonArray &changed = {}, const QJsonArray &removed = {})
{
    return {{QStringLiteral("from"), from},
            {QStringLiteral("version"), version},
            {QStringLiteral("live"), true},
            {QStringLiteral("changed"), changed},
            {QStringLiteral("removed"), removed}};
}

} // namespace ostrane::test::TeamJson
