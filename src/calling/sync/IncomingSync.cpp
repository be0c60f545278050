/*
 * Runs the loop around one generation number. start opens a channel, attaching or an announced
 * change leads to refresh, readSnapshot hands the calls to the owner, and markReady then reports
 * readiness and begins the heartbeats. Failures branch off to snapshotFailed, reconnect or refuse.
 * stop raises the generation, so callbacks made for an earlier channel no longer match and do
 * nothing. A handler may destroy the loop, which is why a QPointer or the result of report is
 * checked before going on.
 */
#include "calling/sync/IncomingSync.h"

#include "calling/realtime/ChannelRetry.h"

#include <QLoggingCategory>
#include <QPointer>

namespace ostrane {

Q_LOGGING_CATEGORY(lcIncomingSync, "ostrane.calling.incoming")

namespace {

constexpr double heartbeatInterval = 30;
constexpr double conflictWait = 60;

bool isClientError(const APIError &error)
{
    return error.status() >= 400 && error.status() <= 499;
}

} // namespace

// The grant request of one channel: its failure goes on to the realtime client either way, but
// a client error while the channel is still the loop's own is a refusal first.
QCoro::Task<RealtimeAuthorization> authorizeChannel(QPointer<IncomingSync> loop, quint64 generation,
                                                    CallingRealtime::Authorize authorize)
{
    try {
        co_return co_await authorize();
    } catch (const APIError &error) {
        // The loop may have been destroyed or moved to another channel while the request was under
        // way.
        if (loop && loop->isCurrent(generation) && isClientError(error))
            loop->refuse(error);
        throw;
    }
}

IncomingSync::IncomingSync(IncomingSyncDeps deps, std::shared_ptr<SyncScheduler> scheduler, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_scheduler(std::move(scheduler))
{
}

IncomingSync::~IncomingSync()
{
    // Weak pointers to this object stay valid until the QObject base is destroyed, so the flag
    // goes up first to make late calls do nothing.
    m_stopped = true;
    stop();
    invalidate(m_reconnectTimer);
}

void IncomingSync::invalidate(std::unique_ptr<SyncTimer> &timer)
{
    if (timer)
        timer->invalidate();
    timer.reset();
}

void IncomingSync::start()
{
    invalidate(m_reconnectTimer); // normally fired already, or invalidated by a stop
    if (m_stopped)
        return;
    // Each callback below carries this number and compares it with m_generation before it acts.
    const quint64 generation = ++m_generation;
    const QPointer self(this);
    auto session = m_deps.adapter->open(
        [self, generation, authorize = m_deps.authorize] { return authorizeChannel(self, generation, authorize); },
        [self, generation](const QString &) {
            if (self && self->isCurrent(generation))
                self->refresh(); // the id in the message is not needed: the whole list is read
        },
        [self, generation](ChannelState state, bool) {
            if (self && self->isCurrent(generation))
                self->handleState(state);
        },
        [self, generation](const QStringList &projections) {
            if (self && self->isCurrent(generation) && self->m_deps.onTenantChanged)
                self->m_deps.onTenantChanged(projections);
        });
    // Checked again because a callback that runs inside open can raise the generation or destroy
    // the loop.
    if (self && isCurrent(generation))
        m_session = std::move(session);
    else if (session)
        session->close(); // refused or superseded while opening
}

void IncomingSync::stop()
{
    // Raised before the session closes, so whatever the closing sets off already counts as
    // outdated.
    ++m_generation;
    m_attached = false;
    m_reading = false;
    invalidate(m_heartbeatTimer);
    invalidate(m_retryTimer);
    invalidate(m_reconnectTimer);
    // Moved out of the member first, so m_session is already empty while close runs.
    if (auto session = std::move(m_session))
        session->close();
}

void IncomingSync::handleState(ChannelState state)
{
    if (m_stopped)
        return;
    if (state == ChannelState::attached) {
        m_attached = true;
        refresh();
        return;
    }
    m_attached = false;
    invalidate(m_heartbeatTimer);
    switch (state) {
    case ChannelState::failed: {
        // The session is still null when the failure arrives from inside open. The first loss
        // passes 0, the next 1, until markReady resets the count.
        const ChannelRetry next = ChannelRetry::after(m_session.get(), m_losses++);
        if (next.refusal) {
            qCWarning(lcIncomingSync) << "the realtime service was refused for good";
            m_stopped = true;
            stop();
            if (report(IncomingAvailability::unavailable) && m_deps.onServiceRefused)
                m_deps.onServiceRefused(*next.refusal);
            break;
        }
        // Reported before reconnecting, since the owner may destroy the loop here and reconnect
        // would then touch freed members.
        if (report(IncomingAvailability::reconnecting))
            reconnect(next.wait);
        break;
    }
    case ChannelState::connecting:
        report(IncomingAvailability::connecting);
        break;
    case ChannelState::reconnecting:
    case ChannelState::attached:
        report(IncomingAvailability::reconnecting);
        break;
    }
}

void IncomingSync::refresh()
{
    if (m_stopped)
        return;
    if (m_reading) {
        m_dirty = true; // the read under way is followed by another
        return;
    }
    // The read starting now takes the place of a scheduled retry.
    invalidate(m_retryTimer);
    m_reading = true;
    m_dirty = false;
    readSnapshot(m_generation);
}

QCoro::Task<> IncomingSync::readSnapshot(quint64 generation)
{
    const QPointer self(this);
    // Copied into the coroutine frame, so the function survives a loop destroyed during the await.
    const auto snapshot = m_deps.snapshot;
    std::optional<QList<MobileCall>> calls;
    std::optional<APIError> refusal;
    try {
        calls = co_await snapshot();
    } catch (const APIError &error) {
        if (isClientError(error))
            refusal = error;
    } catch (const std::exception &error) {
        qCInfo(lcIncomingSync) << "reading the offered calls failed:" << error.what();
    }
    // An outdated result must not clear m_reading, which may by now belong to the next channel's
    // read.
    if (!self || self->m_stopped || !self->isCurrent(generation))
        co_return;
    self->m_reading = false;
    if (refusal) {
        self->refuse(*refusal);
    } else if (!calls) {
        self->snapshotFailed();
    } else {
        self->m_failures = 0;
        self->m_reconciled = true;
        if (self->m_deps.onCalls)
            self->m_deps.onCalls(*calls);
        if (!self || !self->isCurrent(generation))
            co_return; // the owner stopped or dropped the loop while handling the calls
        // A change announced during the read may be missing from its result, so another read comes
        // first and readiness waits for one without interruption.
        if (self->m_dirty)
            self->refresh();
        else
            self->markReady();
    }
}

void IncomingSync::snapshotFailed()
{
    m_dirty = true;
    m_reconciled = false;
    invalidate(m_heartbeatTimer);
    // While the channel is down, availability follows its own states in handleState, so only the
    // retry is scheduled.
    if (m_attached && !report(IncomingAvailability::reconnecting))
        return;
    const double wait = ChannelRetry::waitAfter(m_failures++);
    m_retryTimer = m_scheduler->after(wait, [self = QPointer(this)] {
        if (!self)
            return;
        self->m_retryTimer.reset();
        self->refresh();
    });
}

void IncomingSync::markReady()
{
    // The channel may have dropped during the read; the next attach reads again and leads back
    // here.
    if (!m_attached || !m_reconciled)
        return;
    // Reset here and not on attaching, so a channel that attaches but fails before a completed
    // read keeps its growing waits.
    m_losses = 0;
    // A running heartbeat timer means the loop was already in step: readiness is reported again,
    // but no second timer is made.
    if (!report(IncomingAvailability::ready) || m_heartbeatTimer)
        return;
    const QPointer self(this);
    sendHeartbeat();
    if (!self || m_stopped || !m_attached || m_heartbeatTimer)
        return; // the heartbeat's answer came at once and changed the loop
    m_heartbeatTimer = m_scheduler->every(heartbeatInterval, [self = QPointer(this)] {
        if (self)
            self->sendHeartbeat();
    });
}

void IncomingSync::sendHeartbeat()
{
    if (!m_stopped && m_attached && m_reconciled)
        beat();
}

QCoro::Task<> IncomingSync::beat()
{
    const QPointer self(this);
    const auto heartbeat = m_deps.heartbeat;
    std::optional<APIError> refusal;
    bool delivered = false;
    try {
        co_await heartbeat();
        delivered = true;
    } catch (const APIError &error) {
        if (isClientError(error))
            refusal = error;
    } catch (const std::exception &error) {
        qCInfo(lcIncomingSync) << "heartbeat failed:" << error.what(); // the next tick tries again
    }
    // Not tied to a generation: a refusal of an earlier channel's heartbeat still counts.
    if (!self || self->m_stopped)
        co_return;
    if (refusal) {
        self->refuse(*refusal);
    } else if (delivered && !self->m_beaten) {
        // Only the first heartbeat delivered in the loop's life causes an extra read; stop does
        // not reset m_beaten.
        self->m_beaten = true;
        self->refresh();
    }
}

void IncomingSync::refuse(const APIError &error)
{
    if (m_stopped)
        return;
    qCWarning(lcIncomingSync) << "the server refused this endpoint with status" << error.status();
    // Both branches finish their changes to the loop before the report, because the owner may
    // destroy it there. After a 409 the loop stays alive with only the reconnect timer running.
    if (error.status() == 409) {
        reconnect(conflictWait);
    } else {
        m_stopped = true;
        stop();
    }
    if (report(IncomingAvailability::unavailable) && m_deps.onRefused)
        m_deps.onRefused(error);
}

void IncomingSync::reconnect(double wait)
{
    // Must come before the timer is set, because stop also clears m_reconnectTimer.
    stop();
    // Calls can change while no channel is open, so a new read has to succeed before readiness or
    // a heartbeat.
    m_reconciled = false;
    m_reconnectTimer = m_scheduler->after(wait, [self = QPointer(this)] {
        if (self)
            self->start();
    });
}

bool IncomingSync::report(IncomingAvailability availability)
{
    const QPointer self(this);
    if (m_deps.onAvailability)
        m_deps.onAvailability(availability);
    return self; // the owner may drop the loop while it hears the news
}

} // namespace ostrane
