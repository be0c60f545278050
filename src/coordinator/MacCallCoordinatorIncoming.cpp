/*
 * Runs the loop that reads incoming calls from the server and turns its reports into coordinator
 * state. startIncoming builds a client from the registration's server and credential and wires the
 * loop's callbacks back to this object: call snapshots go to receiveCalls, connection states to
 * setAvailability, refusals to incomingRefused or straight into the refusal text. At most one loop
 * is held in m_sync, and even a stopped one must leave that field before startIncoming makes
 * another.
 */
#include "coordinator/MacCallCoordinator.h"

#include "calling/endpoint/MobileCall.h"
#include "calling/power/Power.h"
#include "calling/realtime/CallingRealtime.h"
#include "calling/sync/IncomingSync.h"
#include "calling/timing/MainScheduler.h"
#include "calling/timing/SyncScheduler.h"
#include "coordinator/offers/IncomingOffers.h"
#include "coordinator/registration/Registration.h"
#include "foundation/api/APIError.h"
#include "foundation/core/Errors.h"
#include "platform/power/ProcessActivity.h"

#include <QCoreApplication>

namespace ostrane {

void MacCallCoordinator::startIncoming()
{
    if (m_sync || updateBlocks())
        return;
    if (!device() || device()->revoking)
        return;
    std::optional<ServerAddress> server;
    try {
        server = ServerAddress::parse(device()->server, m_services.allowLocalHTTP);
    } catch (const ValidationError &) {
        return;
    }
    const APIClient client(*server, device()->credential);
    setSyncClient(client);
    m_offerPart->setTornDown({});

    const QPointer self(this);
    IncomingSyncDeps deps = IncomingSyncDeps::forEndpoint(client);
    deps.adapter = m_realtime.get();
    deps.onCalls = [self](const QList<MobileCall> &calls) {
        if (self)
            self->receiveCalls(calls);
    };
    deps.onAvailability = [self](IncomingAvailability availability) {
        if (self)
            self->setAvailability(availability);
    };
    deps.onRefused = [self](const APIError &error) {
        if (self)
            self->incomingRefused(error);
    };
    deps.onServiceRefused = [self](const QString &reason) {
        if (self)
            self->setIncomingRefusal(reason);
    };
    deps.onTenantChanged = [](const QStringList &) {};
    auto loop = std::make_unique<IncomingSync>(deps, m_services.scheduler);
    IncomingSync *started = loop.get();
    setSync(std::move(loop));
    deps.onAvailability(IncomingAvailability::connecting);
    // The connecting report just made runs the onAttached hook, which may stop or replace the
    // loop. The pointer is therefore compared with m_sync before it is used, and a loop no longer
    // held is not started.
    if (m_sync.get() == started)
        started->start();
}

void MacCallCoordinator::stopLoop()
{
    if (m_sync && !m_sync->isStopped()) {
        // Marked first, so that a report made during stop() that leads back here finds the loop
        // stopped and does not stop it again.
        m_sync->setStopped();
        m_sync->stop();
    }
}

void MacCallCoordinator::stopIncoming()
{
    stopLoop();
    if (m_sync)
        setSync(nullptr);
    setSyncClient(std::nullopt);
    m_offerPart->setSnapshot({});
    m_offerPart->setMemory({});
    m_offerPart->setOffers({});
    setAvailabilityValue(std::nullopt);
    setIncomingRefusal(std::nullopt);
    m_power->setAttached(nullptr);
    if (m_onAttached)
        m_onAttached(false);
    // Comes last because the ringer follows the offers, which were emptied above.
    updateRinging();
}

void MacCallCoordinator::setAvailability(IncomingAvailability availability)
{
    setAvailabilityValue(availability);
    if (availability == IncomingAvailability::ready)
        setIncomingRefusal(std::nullopt);
    if (availability == IncomingAvailability::connecting || availability == IncomingAvailability::unavailable)
        m_power->setAttached(nullptr);
    const bool attached =
        availability == IncomingAvailability::ready || availability == IncomingAvailability::reconnecting;
    // An activity already held is kept: ready, reconnecting, ready begins one, while ready,
    // connecting, ready releases it and begins a second.
    if (attached && !m_power->attached())
        m_power->setAttached(m_power->beginActivity(ProcessActivity::userInitiatedAllowingIdleSystemSleep,
                                                    QStringLiteral("Taking calls")));
    // Runs on every report, not just on a change, so the hook must bear the same value twice in a
    // row.
    if (m_onAttached)
        m_onAttached(attached);
}

void MacCallCoordinator::incomingRefused(const APIError &error)
{
    if (error.status() == 401) {
        // This computer's credential was refused: the loop goes (what it fed stays until a new
        // loop or a stop replaces it) and a new credential is asked for; a successful recovery
        // starts a new loop with it.
        stopLoop();
        if (m_sync)
            setSync(nullptr);
        // Queued, so recovery begins from the event loop, after the refused loop's report has
        // returned.
        QMetaObject::invokeMethod(
            this,
            [self = QPointer(this)] {
                if (self)
                    self->m_registration->recoverInBackground();
            },
            Qt::QueuedConnection);
        return;
    }
    if (error.status() == 409)
        setIncomingRefusal(error.description());
}

} // namespace ostrane
