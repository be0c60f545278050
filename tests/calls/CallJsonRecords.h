/*
 * Builds the stub server's answers for the call history as JSON. callJson makes one record as a
 * bare object, so a test can put it in the array given to pageJson or turn it into bytes and
 * decode it. pageJson and countsJson wrap their values in a finished response a stub route can
 * return.
 */
#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

#include "support/StubApiServer.h"

namespace ostrane::test {

/// A call-history record as the server sends it: an inbound call from `from` that started
/// `minutes` after 2030-01-01 12:00 UTC, answered when `talk` is above 0.
inline QJsonObject callJson(const QString &id, const QString &from, int minutes, int talk = 0,
                            const QString &name = QStringLiteral("ANN LEE"))
{
    // A negative `minutes` goes back before noon: -800 gives 2029-12-31T22:40:00Z. It is widened
    // to qint64 before the multiplication, so a large count of minutes does not overflow int.
    const QString start = QDateTime(QDate(2030, 1, 1), QTime(12, 0), QTimeZone::utc())
                              .addSecs(qint64(minutes) * 60)
                              .toString(Qt::ISODate);
    // `talk` alone decides the outcome: 0 gives an unanswered call, 65 an answered one of 65
    // seconds. Voicemail and recording stay off.
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("start_time"), start},
        {QStringLiteral("direction"), QStringLiteral("inbound")},
        {QStringLiteral("from"), QJsonObject{{QStringLiteral("number"), from}, {QStringLiteral("name"), name}}},
        {QStringLiteral("to"),
         QJsonObject{{QStringLiteral("number"), QStringLiteral("+14805550100")},
                     {QStringLiteral("voicemail_box"), false}}},
        {QStringLiteral("dialed_number"), QStringLiteral("+14805550100")},
        {QStringLiteral("talk_seconds"), talk},
        {QStringLiteral("answered"), talk > 0},
        {QStringLiteral("voicemail_seconds"), 0},
        {QStringLiteral("has_recording"), false}};
}

/// A whole page body: the records and the paging.
inline StubResponse pageJson(const QJsonArray &records, int page, int totalItems, int totalPages)
{
    // The totals are taken as given, not counted from `records`, so a page of 2 records can say
    // that 5 exist over 3 pages.
    return StubResponse::json(200,
                              QJsonObject{{QStringLiteral("data"), records},
                                          {QStringLiteral("paging"),
                                           QJsonObject{{QStringLiteral("page"), page},
                                                       {QStringLiteral("total_items"), totalItems},
                                                       {QStringLiteral("total_pages"), totalPages}}}});
}

/// Counts whose `all` is `all` (the other counts 0).
inline StubResponse countsJson(int all)
{
    return StubResponse::data(QJsonObject{{QStringLiteral("all"), all},
                                          {QStringLiteral("missed"), 0},
                                          {QStringLiteral("voicemail"), 0},
                                          {QStringLiteral("recorded"), 0},
                                          {QStringLiteral("transcribed"), 0},
                                          {QStringLiteral("talk_seconds"), 0}});
}

} // namespace ostrane::test
