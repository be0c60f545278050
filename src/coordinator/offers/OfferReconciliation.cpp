/*
 * Folds one snapshot of the server's calls and the remembered offers into the list to show and the
 * memory for the next pass. `reconcile` first walks the snapshot, drops calls that `offerable`
 * refuses or that have expired, and remembers the others with the moment their phase began. It
 * then walks the memory for offers the snapshot no longer backs, turns them into ended ones and
 * drops them once settled. No state stays here: without the returned memory, the next pass would
 * start each phase anew.
 */
#include "coordinator/offers/OfferReconciliation.h"

#include "foundation/dates/QuorvelDate.h"

#include <algorithm>

namespace ostrane::coordinator::OfferReconciliation {

using Phase = CallBarWords::IncomingPhase;

namespace {

bool offerable(const MobileCall &call, const QString &id, const OfferExclusions &exclusions)
{
    return call.isInbound() && call.declined_here != true && !exclusions.declined.contains(id) && !call.accepted_here
        && !exclusions.live.contains(id) && !exclusions.updateRequired && !exclusions.quiet.contains(id);
}

/// The call's end of life as an offer; none when the server gave no readable time.
std::optional<QDateTime> expiryOf(const MobileCall &call)
{
    return call.expires_at.isEmpty() ? std::nullopt : QuorvelDate::parse(call.expires_at);
}

bool settled(const QDateTime &since, const QDateTime &now)
{
    // Strictly more than the limit: at 3000 ms the offer still counts as fresh, at 3001 ms it is
    // settled.
    return since.msecsTo(now) > settleMilliseconds;
}

} // namespace

Phase phaseOf(const MobileCall &call)
{
    if (call.claimed_elsewhere == true) {
        if (call.status == MobileCallStatus::active || call.answered_at)
            return Phase::answeredElsewhere;
        return Phase::connectingElsewhere;
    }
    return call.status == MobileCallStatus::ringing ? Phase::ringing : Phase::ended;
}

Offer offerFor(const MobileCall &call, Phase phase, const NameLookup &deviceName)
{
    std::optional<QString> name = deviceName ? deviceName(call.from_number) : std::nullopt;
    if (!name || name->isEmpty())
        name = call.from_label;
    return Offer{call.callId(), call.from_number, std::move(name), call.line_id, phase};
}

OfferPass reconcile(const QList<MobileCall> &snapshot, QHash<QString, RememberedOffer> memory,
                    const OfferExclusions &exclusions, const NameLookup &deviceName, const QDateTime &now)
{
    QList<Offer> listed;
    QSet<QString> seen;
    std::optional<QDateTime> nextExpiry;
    for (const MobileCall &call : snapshot) {
        const QString id = call.callId();
        const std::optional<QDateTime> expiry = expiryOf(call);
        // A call without a readable expiry does not expire. One skipped here stays out of `seen`,
        // so the second loop ends its remembered offer.
        if (!offerable(call, id, exclusions) || (expiry && *expiry <= now))
            continue;
        if (expiry && (!nextExpiry || *expiry < *nextExpiry))
            nextExpiry = expiry;
        const Phase phase = phaseOf(call);
        seen.insert(id);
        const auto remembered = memory.constFind(id);
        // The start time carries over only while the phase stays the same. It is copied out before
        // the insert below, which may invalidate the iterator.
        const QDateTime since =
            remembered != memory.constEnd() && remembered->offer.phase == phase ? remembered->since : now;
        Offer offer = offerFor(call, phase, deviceName);
        memory.insert(id, RememberedOffer{offer, since});
        // It stays in the memory though unlisted; forgetting it would restart its three seconds on
        // the next pass.
        if (phase == Phase::answeredElsewhere && settled(since, now))
            continue;
        listed.append(std::move(offer));
    }

    for (auto it = memory.begin(); it != memory.end();) {
        const QString &id = it.key();
        if (seen.contains(id)) {
            ++it;
            continue;
        }
        // Declined or taken here, the offer vanishes at once, with no ended stage.
        if (exclusions.declined.contains(id) || exclusions.live.contains(id)) {
            it = memory.erase(it);
            continue;
        }
        // Gone from the offers: it ends now, unless it had ended already.
        const Phase before = it->offer.phase;
        const QDateTime endedAt = before == Phase::ended ? it->since : now;
        if (before != Phase::ended) {
            it->offer.phase = Phase::ended;
            it->since = now;
        }
        if (settled(endedAt, now)) {
            it = memory.erase(it);
            continue;
        }
        // An offer answered elsewhere that just left is not shown as ended on this pass.
        if (before != Phase::answeredElsewhere)
            listed.append(it->offer);
        ++it;
    }

    // The hash yields its entries in no fixed order, so sorting keeps the list steady between
    // passes.
    std::stable_sort(listed.begin(), listed.end(), [](const Offer &a, const Offer &b) { return a.id < b.id; });
    return OfferPass{std::move(listed), std::move(memory), nextExpiry};
}

} // namespace ostrane::coordinator::OfferReconciliation
