#pragma once

#include "calling/device/CallingDeviceRecord.h"
#include "coordinator/LiveCall.h"
#include "coordinator/offers/OfferReconciliation.h"
#include "foundation/api/APIClient.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace ostrane {
class QuorvelSession;
class SyncScheduler;
} // namespace ostrane

namespace ostrane::coordinator {

/// What the offers part needs of the coordinator that owns it: what keeps an offer from
/// ringing (live calls, quiet rings, a required update, the offer being answered), the clients
/// a reject goes out on, the session of dialed-number lookups, and the ringer to follow.
class OffersContext
{
public:
    virtual ~OffersContext() = default;

    virtual const QHash<QString, std::shared_ptr<LiveCall>> &lives() const = 0;
    virtual const QHash<QString, QSet<QString>> &quietRings() const = 0;
    /// A required update blocks calling.
    virtual bool updateRequired() const = 0;
    virtual const std::optional<QString> &answering() const = 0;
    virtual const OfferReconciliation::NameLookup &deviceName() const = 0;
    /// The wall clock of the offers' phases and the decline mark.
    virtual QDateTime wallNow() const = 0;
    virtual SyncScheduler &scheduler() const = 0;
    virtual QuorvelSession *session() const = 0;
    /// The incoming loop's client; none while no loop runs.
    virtual const std::optional<APIClient> &syncClient() const = 0;
    virtual const std::optional<CallingDeviceRecord> &device() const = 0;
    virtual bool allowLocalHTTP() const = 0;
    /// Re-evaluates what rings after the offers changed.
    virtual void updateRinging() = 0;
};

} // namespace ostrane::coordinator
