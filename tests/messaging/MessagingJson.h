#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace ostrane::test {

/// A thread summary as the server sends it: one participant, open, unassigned.
inline QJsonObject summaryJson(const QString &id, const QString &lastInboundAt = QStringLiteral("2030-01-01T11:00:00Z"),
                               bool unread = true, const QString &participant = QStringLiteral("+14805550123"))
{
    // One time fills three places: last_message_at, the last message's created_at and, below,
    // last_inbound_at. The last message's id is derived from the thread's, so T1 gets T1-last and
    // T2 gets T2-last.
    QJsonObject summary{{QStringLiteral("id"), id},
                        {QStringLiteral("participants"), QJsonArray{participant}},
                        {QStringLiteral("participant_names"), QJsonArray{}},
                        {QStringLiteral("did_ids"), QJsonArray{QStringLiteral("d1")}},
                        {QStringLiteral("status"), QStringLiteral("open")},
                        {QStringLiteral("last_message_at"), lastInboundAt},
                        {QStringLiteral("unread"), unread},
                        {QStringLiteral("last_message"),
                         QJsonObject{{QStringLiteral("id"), id + QStringLiteral("-last")},
                                     {QStringLiteral("direction"), QStringLiteral("inbound")},
                                     {QStringLiteral("automatic"), false},
                                     {QStringLiteral("body"), QStringLiteral("Are you open today?")},
                                     {QStringLiteral("attachments"), 0},
                                     {QStringLiteral("did_id"), QStringLiteral("d1")},
                                     {QStringLiteral("created_at"), lastInboundAt}}},
                        {QStringLiteral("blocked"), false},
                        {QStringLiteral("pinned"), false}};
    // An empty time leaves this key out rather than sending an empty string; last_message_at and
    // created_at above still carry the empty string.
    if (!lastInboundAt.isEmpty())
        summary.insert(QStringLiteral("last_inbound_at"), lastInboundAt);
    return summary;
}

// Both phone numbers stay the same whichever direction is passed, so direction alone tells an
// inbound text from an outbound one.
inline QJsonObject textJson(const QString &id, const QString &threadId, const QString &direction,
                            const QString &createdAt = QStringLiteral("2030-01-01T11:00:00Z"))
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("conversation_id"), threadId},
                       {QStringLiteral("direction"), direction},
                       {QStringLiteral("automatic"), false},
                       {QStringLiteral("did_id"), QStringLiteral("d1")},
                       {QStringLiteral("from_number"), QStringLiteral("+14805550123")},
                       {QStringLiteral("to_numbers"), QJsonArray{QStringLiteral("+14805550100")}},
                       {QStringLiteral("body"), QStringLiteral("Hello")},
                       {QStringLiteral("status"), QStringLiteral("delivered")},
                       {QStringLiteral("created_at"), createdAt},
                       {QStringLiteral("media"), QJsonArray{}}};
}

inline QJsonObject noteJson(const QString &id, const QString &threadId)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("conversation_id"), threadId},
                       {QStringLiteral("body"), QStringLiteral("Called back")},
                       {QStringLiteral("created_at"), QStringLiteral("2030-01-01T11:00:00Z")},
                       {QStringLiteral("can_delete"), true}};
}

/// A whole thread: the summary's keys and the thread's own side by side.
inline QJsonObject threadJson(const QString &id, const QJsonArray &messages, bool unread = true,
                              const QString &lastInboundAt = QStringLiteral("2030-01-01T11:00:00Z"))
{
    QJsonObject thread = summaryJson(id, lastInboundAt, unread);
    thread.insert(QStringLiteral("opted_out"), false);
    // The array goes in as given, unsorted, so the caller decides the order. The summary's
    // last_message is not taken from it: thread T1 still reports T1-last when messages is empty.
    thread.insert(QStringLiteral("messages"), messages);
    thread.insert(QStringLiteral("notes"), QJsonArray{});
    return thread;
}

// The counts are fixed and do not follow data: a page of one summary and a page of two both report
// two open and one unassigned.
inline QJsonObject pageJson(const QJsonArray &data, const QJsonArray &pinned = {})
{
    return QJsonObject{{QStringLiteral("data"), data},
                       {QStringLiteral("counts"),
                        QJsonObject{{QStringLiteral("unassigned"), 1},
                                    {QStringLiteral("mine"), 0},
                                    {QStringLiteral("open"), 2},
                                    {QStringLiteral("blocked"), 0}}},
                       {QStringLiteral("pinned"), pinned}};
}

inline QJsonObject numberJson(const QString &id, const QString &number)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("number"), number},
                       {QStringLiteral("mode"), QStringLiteral("two_way")},
                       {QStringLiteral("texting"), true},
                       {QStringLiteral("unread"), 1}};
}

// The total is passed on its own, not added up. Two entries from numberJson carry one unread each,
// yet the total stays 1 unless the caller passes 2.
inline QJsonObject numbersJson(const QJsonArray &numbers, int unread = 1)
{
    return QJsonObject{{QStringLiteral("data"), numbers}, {QStringLiteral("unread"), unread}};
}

} // namespace ostrane::test
