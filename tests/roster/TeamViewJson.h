/*
 * Builds JSON objects for calls with their legs, directory people, a queue with one waiting
 * caller, parked calls, callback lists and ring groups. Callers pass in what a test varies, such
 * as ids, names and times, and the remaining fields are fixed so that an object agrees with
 * itself. The functions keep no state and are combined by argument: a leg() goes into
 * inboundCall() as the person who answered. Times are text and go into the object as given.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

/// The account as the stand-in serves it to the Team screen's tests.
namespace ostrane::test::TeamViewJson {

// The state is fixed at "answered", so a leg made here can't represent a coworker whose phone is
// still ringing.
inline QJsonObject leg(const QString &id, const QString &extension, const QString &name, bool listen)
{
    return {{QStringLiteral("leg"), id},
            {QStringLiteral("extension"), extension},
            {QStringLiteral("name"), name},
            {QStringLiteral("state"), QStringLiteral("answered")},
            {QStringLiteral("listen"), listen}};
}

/// An inbound call answered by one coworker.
inline QJsonObject inboundCall(const QString &id, const QString &startedAt, const QJsonObject &answeredBy,
                               const QString &callerName = QStringLiteral("Dana Whit"))
{
    // The caller's number is the same for each call made here, so tests have to tell calls apart
    // by id, start time or caller name.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("direction"), QStringLiteral("inbound")},
            {QStringLiteral("state"), QStringLiteral("active")},
            {QStringLiteral("started_at"), startedAt},
            {QStringLiteral("caller"),
             QJsonObject{{QStringLiteral("name"), callerName},
                         {QStringLiteral("number"), QStringLiteral("+12125550188")},
                         {QStringLiteral("withheld"), false}}},
            {QStringLiteral("people"), QJsonArray{answeredBy}}};
}

// The keys differ from those in leg(): a person has `number` and `display_name` where a leg has
// `extension` and `name`.
inline QJsonObject person(const QString &id, const QString &number, const QString &name)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("number"), number}, {QStringLiteral("display_name"), name}};
}

inline QJsonObject waitingQueue(const QString &since)
{
    // The waiting call has the fixed id "w1", which a test needs to act on it, and an empty
    // `ringing` list, so no coworker is being rung for it.
    const QJsonObject caller{{QStringLiteral("call"), QStringLiteral("w1")},
                             {QStringLiteral("caller"),
                              QJsonObject{{QStringLiteral("name"), QStringLiteral("Eve Stone")},
                                          {QStringLiteral("number"), QStringLiteral("+13125550111")},
                                          {QStringLiteral("withheld"), false}}},
                             {QStringLiteral("since"), since},
                             {QStringLiteral("ringing"), QJsonArray{}}};
    // The counts are written out and not worked out from the list: `waiting` is 1 for the one
    // caller, and `longest_since` repeats that caller's time. Adding a second caller means
    // changing them too.
    return {{QStringLiteral("id"), QStringLiteral("q1")},
            {QStringLiteral("kind"), QStringLiteral("contact_center")},
            {QStringLiteral("name"), QStringLiteral("Sales")},
            {QStringLiteral("number"), QStringLiteral("600")},
            {QStringLiteral("may"),
             QJsonObject{{QStringLiteral("status"), true},
                         {QStringLiteral("listen"), true},
                         {QStringLiteral("take"), true},
                         {QStringLiteral("hang_up"), true}}},
            {QStringLiteral("waiting"), QJsonArray{caller}},
            {QStringLiteral("counts"),
             QJsonObject{{QStringLiteral("waiting"), 1},
                         {QStringLiteral("longest_since"), since},
                         {QStringLiteral("available"), 1},
                         {QStringLiteral("busy"), 1},
                         {QStringLiteral("on_break"), 0}}}};
}

inline QJsonObject parked(int slot, const QString &name, const QString &since)
{
    // The slot is appended as text, so slot 1 gives the number "701" and slot 12 would give
    // "7012". Unlike the callers in the other builders, this one has no `withheld` field.
    return {{QStringLiteral("slot"), slot},
            {QStringLiteral("number"), QStringLiteral("70%1").arg(slot)},
            {QStringLiteral("caller"),
             QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("number"), QStringLiteral("+14155550123")}}},
            {QStringLiteral("parked_by"),
             QJsonObject{{QStringLiteral("extension"), QStringLiteral("202")},
                         {QStringLiteral("name"), QStringLiteral("Bo Ray")}}},
            {QStringLiteral("since"), since}};
}

} // namespace ostrane::test::TeamViewJson

namespace ostrane::test::TeamViewJson {

inline QJsonObject callbacks(const QString &confirmedAt)
{
    // One time serves as both the confirmation and the start of the wait. The expiry in 2099 keeps
    // the request from running out under tests that use the real clock.
    const QJsonObject request{
        {QStringLiteral("id"), QStringLiteral("cb-1")},
        {QStringLiteral("list_id"), QStringLiteral("l1")},
        {QStringLiteral("state"), QStringLiteral("waiting")},
        {QStringLiteral("caller"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("Finn Hart")},
                     {QStringLiteral("number"), QStringLiteral("+12125550123")},
                     {QStringLiteral("withheld"), false}}},
        {QStringLiteral("callback_number"), QStringLiteral("+12125550123")},
        {QStringLiteral("confirmed_at"), confirmedAt},
        {QStringLiteral("waiting_since"), confirmedAt},
        {QStringLiteral("expires_at"), QStringLiteral("2099-01-01T00:00:00Z")},
        {QStringLiteral("source"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("queue")}}},
        {QStringLiteral("requests"), 1},
        {QStringLiteral("takeable"), true}};
    // This id has to match the `list_id` inside the request, so the two must be changed together.
    const QJsonObject list{{QStringLiteral("id"), QStringLiteral("l1")},
                           {QStringLiteral("name"), QStringLiteral("Billing callbacks")},
                           {QStringLiteral("handling"), QStringLiteral("manual")},
                           {QStringLiteral("requests"), QJsonArray{request}}};
    return {{QStringLiteral("live"), true}, {QStringLiteral("lists"), QJsonArray{list}}};
}

inline QJsonObject ringGroup(const QString &id, const QString &name, const QString &number, const QStringList &members)
{
    // Destinations keep the order of `members`, and an empty list gives an empty array. Member
    // "201" becomes destination "d-201" with "201" as its target id, so destination ids are unique
    // as long as the members are.
    QJsonArray destinations;
    for (const QString &member : members)
        destinations.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("d-") + member},
            {QStringLiteral("target"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("extension")}, {QStringLiteral("id"), member}}},
            {QStringLiteral("confirm"), false},
            {QStringLiteral("start_after_rings"), 0},
            {QStringLiteral("ring_count"), 4}});
    // The "simultaneous" strategy fits the destinations above, which share a start delay of 0 and
    // a ring count of 4.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("number"), number},
            {QStringLiteral("strategy"), QStringLiteral("simultaneous")},
            {QStringLiteral("destinations"), destinations},
            {QStringLiteral("skip_busy_members"), false},
            {QStringLiteral("ring_member_forwarding"), false},
            {QStringLiteral("always_record"), false},
            {QStringLiteral("on_no_answer"), QJsonObject{{QStringLiteral("action"), QStringLiteral("hangup")}}},
            {QStringLiteral("ringback"), QStringLiteral("ring")}};
}

} // namespace ostrane::test::TeamViewJson
