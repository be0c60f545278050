#pragma once

#include "calling/endpoint/MobileCallingOptions.h"

#include <QString>

#include <optional>

namespace ostrane {

/// How the dialer names the line this computer calls from.
namespace Dialer {

/// "Calling as Ext 204", with " · caller ID (480) 555-0123" when the line has a caller ID.
QString callingAsLine(const MobileCallingOptions::Line &line);

/// The address 911 calls from the line report, "no address" without a line or location.
QString emergencyAddress(const std::optional<MobileCallingOptions::Line> &line);

/// "911 calls from this computer report " and the line's emergency address, or "no address" when
/// the line has no emergency location.
QString e911Notice(const MobileCallingOptions::Line &line);

} // namespace Dialer

} // namespace ostrane
