#pragma once

#include "calling/sync/IncomingSyncDeps.h"
#include "calling/timing/SyncScheduler.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace ostrane {

/// The loop that keeps the calls offered to this computer in step with the server while it holds a
/// calling registration. It keeps a realtime channel open, reads the offered calls whenever the
/// channel attaches or the server announces "call_changed", sends a heartbeat every 30 seconds
/// while it is in step, and reports the calls, the availability of incoming calls and a refusal
/// by the server. Failures are retried after 1, 2, 4, 8, 15, then 30 seconds; a client error
/// (400–499) on any request ends the loop for good, except 409, which reopens the channel after
/// 60 seconds.
///
/// One loop per start of incoming calls. Main thread only: every callback, completion and timer
/// runs there; the generation and weak references take the place of locks.
class IncomingSync : public QObject
{
    Q_OBJECT

public:
    IncomingSync(IncomingSyncDeps deps, std::shared_ptr<SyncScheduler> scheduler, QObject *parent = nullptr);
    ~IncomingSync() override;

    /// Opens a new channel. Also run by the reconnect timer.
    void start();
    /// Drops the channel, every timer and every outstanding result. Does not end the loop for
    /// good: to do that, setStopped() first.
    void stop();
    /// Ends the loop for good once set: every later callback, timer and completion does nothing.
    void setStopped() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }

private:
    void handleState(ChannelState state);
    void refresh();
    QCoro::Task<> readSnapshot(quint64 generation);
    void snapshotFailed();
    void markReady();
    void sendHeartbeat();
    QCoro::Task<> beat();
    void refuse(const APIError &error);
    void reconnect(double wait);
    /// False when the owner destroyed the loop from inside the report.
    bool report(IncomingAvailability availability);
    bool isCurrent(quint64 generation) const { return generation == m_generation; }
    static void invalidate(std::unique_ptr<SyncTimer> &timer);

    friend QCoro::Task<RealtimeAuthorization> authorizeChannel(QPointer<IncomingSync>, quint64,
                                                               CallingRealtime::Authorize);

    IncomingSyncDeps m_deps;
    std::shared_ptr<SyncScheduler> m_scheduler;
    bool m_stopped = false;
    bool m_attached = false;
    bool m_reading = false;
    bool m_dirty = false;
    bool m_reconciled = false;
    int m_failures = 0;
    int m_losses = 0;
    bool m_beaten = false;
    std::unique_ptr<SyncTimer> m_retryTimer;
    std::unique_ptr<SyncTimer> m_reconnectTimer;
    std::unique_ptr<SyncTimer> m_heartbeatTimer;
    std::unique_ptr<RealtimeSession> m_session;
    quint64 m_generation = 0;
};

} // namespace ostrane
