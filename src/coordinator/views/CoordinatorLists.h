#pragma once

#include "calling/endpoint/MobileCallingOptions.h"
#include "calling/model/CallEntry.h"
#include "coordinator/Offer.h"
#include "foundation/models/FieldRowsModel.h"

namespace ostrane::CoordinatorLists {

/// The calls, keyed by call id. Roles: callId, state (the kind name), incoming, to, name, detail
/// and note (empty when none), muted, held.
FieldRowsModel<CallEntry> *calls(QObject *parent);
/// The offers, keyed by call id. Roles: callId, from, name (empty when none), lineId, phase
/// ("ringing", "connectingElsewhere", "answeredElsewhere", "ended").
FieldRowsModel<coordinator::Offer> *offers(QObject *parent);
/// The lines of the calling options, keyed by line id. Roles: lineId, number, displayName, label,
/// callerId (empty when none), ready (an absent flag counts as true), reason (empty when none).
FieldRowsModel<MobileCallingOptions::Line> *lines(QObject *parent);

} // namespace ostrane::CoordinatorLists
