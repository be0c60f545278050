/*
 * Holds the stateless decisions made while a call is claimed, dialled and joined: how long to
 * wait, what an error means and which text to show. Failures arrive as exception pointers and are
 * sorted by rethrowing them inside the function, so the caught exception does not escape to the
 * caller. A null pointer counts as no known error and gets the general answer.
 */
#include "coordinator/ConnectionRules.h"

#include "calling/media/MediaRoomError.h"
#include "foundation/api/APIError.h"
#include "foundation/core/Errors.h"

#include <array>

namespace ostrane::coordinator::ConnectionRules {

namespace {

constexpr std::array claimWaits{0.5, 1.0, 2.0};

} // namespace

std::optional<APIError> apiError(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const APIError &api) {
        return api;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QUuid> callUuid(const QString &text)
{
    // QUuid::fromString also reads the 38-character form in braces, so the length is checked
    // first; text that does not parse comes back as a null UUID.
    if (text.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull())
        return std::nullopt;
    return uuid;
}

bool isGone(const APIError &error)
{
    return error.status() == 404 || error.status() == 410;
}

QString couldNotConnect()
{
    return QStringLiteral("The call couldn't connect. Try again.");
}

QString joinFailure(const std::exception_ptr &error)
{
    if (!error)
        return couldNotConnect();
    try {
        std::rethrow_exception(error);
    } catch (const MediaRoomError &room) {
        // These two kinds carry a description worth showing; other room errors fall through to the
        // general text, as do exceptions of other types.
        if (room.kind() == MediaRoomError::Kind::untrustedServer
            || room.kind() == MediaRoomError::Kind::soundServerUnreachable)
            return room.description();
    } catch (...) {
    }
    return couldNotConnect();
}

std::optional<double> claimRetryWait(int attempts)
{
    // attempts is a zero-based index into claimWaits: 0 gives 0.5, 2 gives 2.0, and 3 or a
    // negative number gives none, which ends the retries.
    if (attempts < 0 || attempts >= int(claimWaits.size()))
        return std::nullopt;
    return claimWaits.at(std::size_t(attempts));
}

bool isNetworkFailure(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const NetworkError &) {
        return true;
    } catch (...) {
        return false;
    }
}

bool isAPIStatus(const std::exception_ptr &error, int status)
{
    const auto api = apiError(error);
    return api && api->status() == status;
}

QString claimFailure(const std::exception_ptr &error, bool incoming)
{
    if (const auto api = apiError(error))
        return api->shortMessage();
    return incoming ? QStringLiteral("Couldn't answer the call.") : QStringLiteral("Couldn't start the call.");
}

DialFailure dialFailure(const std::exception_ptr &error)
{
    const auto api = apiError(error);
    if (!api)
        return {couldNotConnect(), false};
    // A 401 concerns this computer's credential and not the call, so the user sees the general
    // text and the flag asks for recovery.
    if (api->status() == 401)
        return {couldNotConnect(), true};
    return {api->shortMessage(), false};
}

std::optional<QString> expectedSipIdentity(const QString &callId, bool incoming)
{
    if (incoming)
        return std::nullopt;
    return QStringLiteral("sip-") + callId.toLower();
}

} // namespace ostrane::coordinator::ConnectionRules
