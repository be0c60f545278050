#pragma once

#include "calling/endpoint/MobileCallingOptions.h"
#include "calling/model/CallEntry.h"
#include "calling/sync/IncomingAvailability.h"
#include "coordinator/Offer.h"

#include <QVariantMap>

namespace ostrane {

/// The coordinator's values as the views read them: plain maps of texts, flags and lists.
namespace CoordinatorViews {

/// id, state (kind name), incoming, to, name, detail, note (empty when none), muted, held.
QVariantMap call(const CallEntry &entry);
/// id, from, name (empty when none), lineId, phase ("ringing", "connectingElsewhere",
/// "answeredElsewhere", "ended").
QVariantMap offer(const coordinator::Offer &offer);
/// id, number, displayName, label, callerId (empty when none), ready (absent counts as true),
/// reason (empty when none).
QVariantMap line(const MobileCallingOptions::Line &line);
/// "connecting", "ready", "reconnecting" or "unavailable".
QString availabilityName(IncomingAvailability availability);
QString phaseName(CallBarWords::IncomingPhase phase);

} // namespace CoordinatorViews

} // namespace ostrane
