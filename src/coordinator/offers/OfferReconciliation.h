#pragma once

#include "calling/endpoint/MobileCall.h"
#include "calling/words/CallBarWords.h"
#include "coordinator/Offer.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace ostrane::coordinator {

/// What keeps a call of the snapshot from being offered, besides what the call itself says.
/// Ids are upper-case call ids.
struct OfferExclusions {
    /// Declined on this computer.
    QSet<QString> declined;
    /// Connected or connecting here.
    QSet<QString> live;
    /// Kept quiet by a call placed from here.
    QSet<QString> quiet;
    /// A required update: nothing may ring.
    bool updateRequired = false;
};

/// The offers of one reconciliation pass and the memory it leaves.
struct OfferPass {
    /// Sorted by id.
    QList<Offer> offers;
    QHash<QString, RememberedOffer> memory;
    /// When the first listed offer's call expires, if any does.
    std::optional<QDateTime> nextExpiry;
};

/// Turns the server's snapshot of this endpoint's calls into the offers the person sees: which
/// calls may be offered (never one past its `expires_at`), each offer's phase, and how long answered-elsewhere and
/// ended offers stay on screen (3 seconds after their phase began). Pure: the coordinator hands in its state and the
/// time, and stores what comes out.
namespace OfferReconciliation {

/// How long an answered-elsewhere or ended offer stays listed, in milliseconds.
inline constexpr qint64 settleMilliseconds = 3000;

/// Where an offered call stands, from the server's call record.
CallBarWords::IncomingPhase phaseOf(const MobileCall &call);

/// Names a number from this computer's contacts.
using NameLookup = std::function<std::optional<QString>(const QString &number)>;

/// The offer of one call in the given phase: the caller's number, the contacts' name for it
/// (else the server's label) and the line.
Offer offerFor(const MobileCall &call, CallBarWords::IncomingPhase phase, const NameLookup &deviceName);

/// One pass over the snapshot and the remembered offers at `now`.
OfferPass reconcile(const QList<MobileCall> &snapshot, QHash<QString, RememberedOffer> memory,
                    const OfferExclusions &exclusions, const NameLookup &deviceName, const QDateTime &now);

} // namespace OfferReconciliation

} // namespace ostrane::coordinator
