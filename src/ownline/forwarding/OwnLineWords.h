#pragma once

#include "foundation/records/PhoneLine.h"
#include "ownline/routing/RoutingNames.h"

#include <QString>

namespace ostrane::OwnLineWords {

/// Which calls of the line are recorded, in English whatever the locale: "Incoming and
/// outgoing calls are recorded.", "Calls aren’t recorded.", "Managed by your company: …".
QString recordingPolicySentence(const PhoneLine &line);

/// A forwarding target in words: a number in display form, a coworker's name with the
/// extension, or the kind of place ("a ring group", "a menu", "somewhere else").
QString targetWords(const Target &target, const RoutingNames &names);

/// A rule in one line: "Off", "On", or "To " + the target's words (+ " · Press 1 to accept").
QString summary(const ForwardRuleValue &value, const RoutingNames &names);

} // namespace ostrane::OwnLineWords
