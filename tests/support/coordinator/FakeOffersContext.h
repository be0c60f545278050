#pragma once

#include "coordinator/offers/OffersContext.h"
#include "foundation/core/WallClock.h"
#include "foundation/session/QuorvelSession.h"

#include <QPointer>

namespace ostrane::test {

/// What the offers part sees of its owner, as plain values a test sets: no coordinator, no loop
/// and no ringer behind it. The test keeps the clock and the scheduler alive.
class FakeOffersContext final : public coordinator::OffersContext
{
public:
    FakeOffersContext(const WallClock &clock, SyncScheduler &scheduler)
        : m_clock(clock)
        , m_scheduler(scheduler)
    {
    }

    QHash<QString, std::shared_ptr<coordinator::LiveCall>> liveCalls;
    QHash<QString, QSet<QString>> quiet;
    bool updateIsRequired = false;
    std::optional<QString> answeringId;
    coordinator::OfferReconciliation::NameLookup names;
    QPointer<QuorvelSession> signedIn;
    /// The running loop's client; none: no loop runs.
    std::optional<APIClient> loopClient;
    std::optional<CallingDeviceRecord> registration;
    /// How often the part asked for what rings to be looked at again.
    int ringingUpdates = 0;

    const QHash<QString, std::shared_ptr<coordinator::LiveCall>> &lives() const override { return liveCalls; }
    const QHash<QString, QSet<QString>> &quietRings() const override { return quiet; }
    bool updateRequired() const override { return updateIsRequired; }
    const std::optional<QString> &answering() const override { return answeringId; }
    const coordinator::OfferReconciliation::NameLookup &deviceName() const override { return names; }
    QDateTime wallNow() const override { return m_clock.now(); }
    SyncScheduler &scheduler() const override { return m_scheduler; }
    QuorvelSession *session() const override { return signedIn; }
    const std::optional<APIClient> &syncClient() const override { return loopClient; }
    const std::optional<CallingDeviceRecord> &device() const override { return registration; }
    bool allowLocalHTTP() const override { return true; }
    void updateRinging() override { ++ringingUpdates; }

private:
    const WallClock &m_clock;
    SyncScheduler &m_scheduler;
};

} // namespace ostrane::test
