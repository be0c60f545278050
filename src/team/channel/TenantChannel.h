#pragma once

#include "calling/realtime/CallingRealtime.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace ostrane {

class RealtimeSession;
class SyncScheduler;
class SyncTimer;

/// Keeps one subscription to the account's realtime channel open while its owner wants it, and
/// turns what arrives into three reports: the channel's state (attached, resumed), change hints
/// ("tenant_changed") and active-call deltas ("calls_changed"). A failed channel is reopened
/// after 1, 2, 4, 8, 15, then every 30 s (ChannelRetry); an attachment starts the table again.
/// A grant the server refuses with a client error (400-499 but 408 and 429), or a service whose
/// identity could not be verified, stops it for good. Every open and close moves a generation
/// on, so reports of a closed session are dropped. Main thread.
class TenantChannel : public QObject
{
    Q_OBJECT

public:
    struct Handlers {
        std::function<void(bool attached, bool resumed)> onState;
        std::function<void(const QStringList &kinds)> onHint;
        /// The payload of one "calls_changed" event (empty when it carried no object); when
        /// unset the channel does not subscribe to that event.
        std::function<void(const QByteArray &payload)> onCallsChanged;
    };

    TenantChannel(std::shared_ptr<CallingRealtime> adapter, CallingRealtime::Authorize authorize,
                  std::shared_ptr<SyncScheduler> scheduler, Handlers handlers, QObject *parent = nullptr);
    ~TenantChannel() override;

    void start();
    void stop();

    bool isStopped() const { return m_stopped; }

private:
    void open();
    void close();
    bool isCurrent(quint64 generation) const { return m_generation == generation && !m_stopped; }
    void handleState(ChannelState state, bool resumed);
    static QCoro::Task<RealtimeAuthorization> authorizeFor(QPointer<TenantChannel> self, quint64 generation);

    std::shared_ptr<CallingRealtime> m_adapter;
    CallingRealtime::Authorize m_authorize;
    std::shared_ptr<SyncScheduler> m_scheduler;
    Handlers m_handlers;
    std::unique_ptr<RealtimeSession> m_session;
    std::unique_ptr<SyncTimer> m_reconnectTimer;
    bool m_stopped = true;
    /// Failures since the last attachment.
    int m_losses = 0;
    quint64 m_generation = 0;
};

} // namespace ostrane
