#pragma once

#include "calling/endpoint/MobileCallingOptions.h"

#include <QString>

namespace ostrane {

/// How the dialer names the line this computer calls from.
namespace Dialer {

/// "Calling as Ext 204", with " · caller ID (480) 555-0123" when the line has a caller ID.
QString callingAsLine(const MobileCallingOptions::Line &line);

} // namespace Dialer

} // namespace ostrane
