#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace ostrane::test {

/// A contact as the server sends it, with numbers given as {id, number} pairs (kind
/// "external", no label or extension unless `extra` says so).
inline QJsonObject contactJson(const QString &id, const QString &name, const QJsonArray &numbers, qint64 revision = 1,
                               const QJsonObject &extra = {})
{
    QJsonObject contact{{QStringLiteral("id"), id},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("emails"), QJsonArray{}},
                        {QStringLiteral("numbers"), numbers},
                        {QStringLiteral("revision"), revision},
                        {QStringLiteral("updated_at"), QStringLiteral("2030-01-01T12:00:00Z")}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        contact.insert(it.key(), it.value());
    return contact;
}

inline QJsonObject numberJson(const QString &id, const QString &number,
                              const QString &kind = QStringLiteral("external"))
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("number"), number}, {QStringLiteral("kind"), kind}};
}

} // namespace ostrane::test
