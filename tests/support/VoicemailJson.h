/*
 * Builds the JSON objects that tests hand out in place of a server's voicemail answers, one for a
 * message and one for a box. Both are plain functions without shared state; a message names its
 * box by the id passed as `box`.
 */
#pragma once

#include <QJsonObject>
#include <QString>

namespace ostrane::test {

/// A voicemail message as the server lists it.
inline QJsonObject voicemailJson(const QString &id, const QString &box, const QString &createdAt,
                                 const QString &status = QStringLiteral("new"), const QJsonObject &extra = {})
{
    QJsonObject message{{QStringLiteral("id"), id},
                        {QStringLiteral("voicemail_box_id"), box},
                        {QStringLiteral("caller_id_name"), QStringLiteral("ANN LEE")},
                        {QStringLiteral("caller_id_number"), QStringLiteral("+14805550123")},
                        {QStringLiteral("duration_seconds"), 6},
                        {QStringLiteral("status"), status},
                        {QStringLiteral("created_at"), createdAt}};
    // Inserted last, so a key in `extra` replaces the default of the same name:
    // {"duration_seconds": 30} turns the 6 into 30.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        message.insert(it.key(), it.value());
    return message;
}

inline QJsonObject inboxJson(const QString &id, const QString &name, bool personal)
{
    // An id ending in "07" gets the number "207"; `shared` is always the opposite of
    // `is_personal`.
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("number"), QStringLiteral("2") + id.right(2)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("shared"), !personal},
                       {QStringLiteral("is_personal"), personal},
                       {QStringLiteral("new_count"), 1},
                       {QStringLiteral("saved_count"), 0}};
}

} // namespace ostrane::test
