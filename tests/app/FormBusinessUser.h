#pragma once

#include <QJsonObject>

namespace ostrane::test {

/// A staff user of a business account, as the login answers of the sign-in tests carry it.
inline QJsonObject formBusinessUser()
{
    return QJsonObject{
        {QStringLiteral("user_id"), QStringLiteral("u-1")},
        {QStringLiteral("user_type"), QStringLiteral("tenant")},
        {QStringLiteral("email_verified"), true},
        {QStringLiteral("must_set_password"), false},
        {QStringLiteral("role"), QStringLiteral("staff")},
        {QStringLiteral("tenant"),
         QJsonObject{{QStringLiteral("id"), QStringLiteral("t-1")},
                     {QStringLiteral("kind"), QStringLiteral("business")},
                     {QStringLiteral("name"), QStringLiteral("Harbour Dental")}}},
        {QStringLiteral("partner"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Northwind Voice")}}},
    };
}

} // namespace ostrane::test
