#pragma once

#include "foundation/api/APIError.h"

#include <QString>
#include <QUuid>

#include <exception>
#include <optional>

namespace ostrane::coordinator {

/// The fixed rules of a call's road from its claim to a joined media room: the claim's retry
/// waits, the expected identity of the phone system's participant, and the failure text the
/// user sees at each step. Pure functions; the coordinator applies them.
namespace ConnectionRules {

/// A call id as a UUID: only the 36-character text (either case) is read; anything else is
/// none, and a call whose id does not parse sends nothing.
std::optional<QUuid> callUuid(const QString &text);

/// Seconds between two status reads while a joined call waits to be confirmed active.
inline constexpr double statusInterval = 2;

/// Seconds between two status reads while a call's room reconnects.
inline constexpr double reconnectingCheckInterval = 5;

/// The server answered that it no longer has the call (404 or 410).
bool isGone(const APIError &error);

/// "The call couldn't connect. Try again.": no usable room, a failed join or dial.
QString couldNotConnect();

/// What a failed join of the call's media room shows: the refusal of an unverified server as
/// the API words it, the desktop's words for a sound system out of reach, otherwise
/// couldNotConnect().
QString joinFailure(const std::exception_ptr &error);

/// The wait before the next claim of an incoming call after `attempts` failed ones that were
/// network failures: 0.5, 1 and 2 seconds; none after the third (four attempts in all).
std::optional<double> claimRetryWait(int attempts);

/// The server's error answer, when the failure is one.
std::optional<APIError> apiError(const std::exception_ptr &error);
/// The network gave no answer (the request may still have reached the server).
bool isNetworkFailure(const std::exception_ptr &error);
/// The server answered with this HTTP status.
bool isAPIStatus(const std::exception_ptr &error, int status);

/// What a failed claim shows: the server's short message for an answer outside 2xx, otherwise
/// "Couldn't answer the call." (incoming) or "Couldn't start the call." (placed here).
QString claimFailure(const std::exception_ptr &error, bool incoming);

/// What a failed dial request shows, and whether the server refused this computer's credential
/// (a 401: the registration is then recovered in the background).
struct DialFailure {
    QString message;
    bool recoverDevice = false;
    bool operator==(const DialFailure &) const = default;
};
DialFailure dialFailure(const std::exception_ptr &error);

/// The phone system's participant a call's room is joined with: "sip-" and the call id in
/// lower case for a call placed here; none (the first SIP participant) for an answered one.
std::optional<QString> expectedSipIdentity(const QString &callId, bool incoming);

} // namespace ConnectionRules

} // namespace ostrane::coordinator
