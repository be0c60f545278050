/*
 * Scripts both sides of a registration: the JSON a stub API answers with, and the record this
 * computer already holds. A test usually builds a record from a session with heldRegistration,
 * puts it in place with keepRegistration, runs a task of the part, then reads the outcome through
 * storedRegistration or failureText. The helpers wait for their asynchronous work, so each has
 * finished when it returns.
 */
#pragma once

#include "coordinator/registration/Registration.h"
#include "foundation/json/JsonCodec.h"
#include "foundation/session/SessionBindingDigest.h"
#include "support/Await.h"
#include "support/StubApiServer.h"
#include "support/session/SessionFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace ostrane::test {

// The calling registration's requests, answers and held records, as the tests of the
// registration script them.

inline const QString optionsPath = QStringLiteral("calling/options");
inline const QString endpointsPath = QStringLiteral("calling/endpoints");
inline const QString endpointPath = QStringLiteral("calling/endpoint");
inline const QString renewPath = QStringLiteral("calling/endpoint/renew");
inline const QString lineId = QStringLiteral("L1");

// The two flags are independent. By default incoming is unavailable, while heldRegistration has
// incomingEnabled true; pass `incoming` as true when the two should agree.
inline QJsonObject optionsJson(bool available = true, bool incoming = false)
{
    return QJsonObject{
        {u"available"_qs, available},
        {u"incoming_available"_qs, incoming},
        {u"lines"_qs,
         QJsonArray{
             QJsonObject{{u"id"_qs, lineId}, {u"number"_qs, u"+15550001111"_qs}, {u"display_name"_qs, u"Front"_qs}}}}};
}

inline QJsonObject registrationJson(const QString &credential = u"new-secret"_qs, const QString &line = lineId,
                                    const QString &expires = u"2030-06-01T00:00:00Z"_qs)
{
    return QJsonObject{{u"id"_qs, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                       {u"credential"_qs, credential},
                       {u"expires_at"_qs, expires},
                       {u"quorvel_expires_at"_qs, u"2030-01-05T12:00:00Z"_qs},
                       {u"line_id"_qs, line}};
}

inline StubResponse failure(int status)
{
    return StubResponse::json(status, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, u"Refused here."_qs}}}});
}

/// This computer's registration on the stand-in, bound to the session's sign-in.
inline CallingDeviceRecord heldRegistration(const SessionFixture &fixture,
                                            const QString &expires = u"2030-06-01T00:00:00Z"_qs)
{
    // The session must be signed in, because its record supplies the server and access token that
    // the binding digest is computed from. A record built before the token changes keeps the
    // earlier binding.
    const SessionRecord &session = *fixture.session->record();
    return CallingDeviceRecord{.server = fixture.serverText(),
                               .id = QUuid::createUuid(),
                               .credential = u"device-secret"_qs,
                               .expires_at = expires,
                               .quorvel_expires_at = u"2030-01-05T12:00:00Z"_qs,
                               .line_id = lineId,
                               .sessionBinding = sessionBindingDigest(session.server, session.access_token),
                               .incomingEnabled = true,
                               .revoking = false};
}

/// Holds the record as this computer's registration, in the keychain and the part.
inline void keepRegistration(coordinator::Registration &part, const CallingDeviceRecord &held)
{
    // Saved first: if the save throws, the part's device stays as it was.
    await(part.keychain().save(held));
    part.setDevice(held);
}

inline std::optional<CallingDeviceRecord> storedRegistration(coordinator::Registration &part)
{
    // Reads the keychain, not the device set in the part, so a test can check what was stored
    // separately from what is in use.
    return await(part.keychain().read());
}

inline void useOptions(coordinator::Registration &part, const QJsonObject &options)
{
    // Goes through JSON text and the decoder, so a test can give the part the same object it
    // scripts as the server's answer.
    part.setOptions(json::decodeBytes<MobileCallingOptions>(QJsonDocument(options).toJson()));
}

/// The failure's text as people read it; empty when the task succeeds.
inline QString failureText(QCoro::Task<> task)
{
    // Catches only Error; another kind of exception passes on to the test instead of turning into
    // text.
    try {
        await(std::move(task));
    } catch (const Error &error) {
        return error.description();
    }
    return {};
}

} // namespace ostrane::test
