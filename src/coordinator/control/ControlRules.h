#pragma once

#include "coordinator/Handoff.h"

#include <QString>

#include <exception>
#include <optional>

namespace ostrane::coordinator {

/// The fixed rules of call control's requests: which failures are definite, what a failure
/// shows, and the texts of a hand-off. Pure functions.
namespace ControlRules {

/// Seconds after which a hand-off or merge nobody confirmed is marked uncertain.
inline constexpr double handoffWatch = 15;

/// A refusal the server surely gave: an answer below 500, or 502 or 503. Anything else
/// (transport failure, unreadable answer, 500, 501, 504 and above) may have been carried out.
bool isDefinite(const std::exception_ptr &error);
/// The server's short message of an answer outside 2xx; `fallback` for any other failure.
QString shortMessageOr(const std::exception_ptr &error, const QString &fallback);
/// The server's short message of an answer outside 2xx; else `failureText`, a space and the
/// failure's own description.
QString describeFailure(const std::exception_ptr &error, const QString &failureText);
/// The error code of the server's answer; none for any other failure.
std::optional<QString> errorCode(const std::exception_ptr &error);

/// What the person reads once every call of the hand-off has left: "Transferred Ann to Sales."
/// or "Ann is now talking with Bob."; none for a park or a drop.
std::optional<QString> handoffSaid(const Handoff &to, const QString &name, const QString &otherName);
/// Where the caller went, for a park ("Parked in 703 · Ann") or a drop; none otherwise.
std::optional<QString> handoffParked(const Handoff &to, const QString &name);

} // namespace ControlRules

} // namespace ostrane::coordinator
