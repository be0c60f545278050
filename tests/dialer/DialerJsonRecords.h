/*
 * Builds the JSON objects that dialer tests use as server answers, with ids derived from the
 * arguments and fixed values for the fields a caller can't set.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace ostrane::test {

/// An extension-directory record as the server sends it.
inline QJsonObject directoryJson(const QString &number, const QString &name, bool dnd = false)
{
    // The id follows from the number, so number 204 gets d204, and two records with the same
    // number share an id.
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("d") + number},
                       {QStringLiteral("number"), number},
                       {QStringLiteral("display_name"), name},
                       {QStringLiteral("dnd"), dnd}};
}

/// A ring group as the server sends it.
inline QJsonObject ringGroupJson(const QJsonValue &number, const QString &name)
{
    // The id follows from the name: Sales gets gSales. The number is a QJsonValue, so a caller can
    // also pass null or a JSON number.
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("g") + name},
        {QStringLiteral("name"), name},
        {QStringLiteral("number"), number},
        {QStringLiteral("strategy"), QStringLiteral("simultaneous")},
        {QStringLiteral("destinations"), QJsonArray{}},
        {QStringLiteral("skip_busy_members"), false},
        {QStringLiteral("ring_member_forwarding"), false},
        {QStringLiteral("always_record"), false},
        {QStringLiteral("on_no_answer"), QJsonObject{{QStringLiteral("action"), QStringLiteral("hangup")}}},
        {QStringLiteral("ringback"), QStringLiteral("ring")}};
}

} // namespace ostrane::test
