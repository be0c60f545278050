#pragma once

#include "team/refresh/TenantResource.h"

#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace ostrane {

class SyncScheduler;
class SyncTimer;

/// Decides when each kind of live account data is read again: only while something demands
/// it; at once on the first demand or an explicit refresh; 1.8 s (parking) or 4.5 s (the
/// others) after the start of the previous read when a realtime hint marks it changed; on the
/// retry table 2, 5, 10, 30 s after failures; otherwise by polling, every 30 s while the
/// tenant channel is attached and every 2 s (parking) or 5 s (the others) while it is not,
/// each period shortened by up to a tenth by a per-resource jitter (queues poll every 60 s
/// while none is on show). A client error other than 408 and 429 leaves the resource alone
/// until the next start. A resource whose reads have not succeeded for 15 s is stale.
///
/// It reads nothing itself: its owner installs one read per resource. Clock, random source and
/// timers are injected, so the cadence is exact under test. Main thread.
class TenantRefresh : public QObject
{
    Q_OBJECT

public:
    /// Seconds on a monotonic clock.
    using Clock = std::function<double()>;
    /// A uniform random number in [0, 1).
    using Unit = std::function<double()>;
    /// Reads the resource once; throws what the read throws.
    using Read = std::function<QCoro::Task<>()>;

    TenantRefresh(std::shared_ptr<SyncScheduler> scheduler, Clock now, Unit unit, QObject *parent = nullptr);
    ~TenantRefresh() override;

    /// Installs (or with an empty function removes) the read of one resource.
    void setRead(TenantResource resource, Read read);
    /// Whether queues are on show; polled each time the queues' polling time is computed.
    void setWatching(std::function<bool()> watching);
    /// Staleness reports: (resource, stale) when a series of failures reaches 15 s, and when
    /// the first success after such a series withdraws it.
    void setOnStale(std::function<void(TenantResource, bool)> onStale);

    void demand(TenantResource resource);
    void release(TenantResource resource);
    /// Read as soon as possible: at once when idle, right after the running read otherwise.
    void refreshNow(TenantResource resource);
    /// The change kinds of a realtime hint; unknown kinds are ignored.
    void hint(const QStringList &kinds);
    void setAttached(bool attached, bool resumed);
    void start();
    /// Cancels every timer and drops every read still out; a resource whose read was out is
    /// read again after the next start, its staleness judged afresh.
    void stop();

    bool isStale(TenantResource resource) const;

    // ---- inspection (tests, logs) ----------------------------------------------------------
    int demandCount(TenantResource resource) const { return slot(resource).demand; }
    bool isReading(TenantResource resource) const { return slot(resource).reading; }
    /// Marked changed (demanded, hinted, attached afresh, failed) and not read since.
    bool isDirty(TenantResource resource) const { return slot(resource).dirty; }
    bool isRefused(TenantResource resource) const { return slot(resource).refused; }
    bool isRunning() const { return m_running; }
    bool isAttached() const { return m_attached; }

    /// What counts as the server refusing a resource: an APIError 400-499 but 408 and 429.
    static bool isRefusal(const std::exception_ptr &error);

private:
    struct Slot {
        Read read;
        int demand = 0;
        bool reading = false;
        bool dirty = false;
        bool urgent = false;
        std::optional<double> lastStart;
        std::optional<double> lastSuccess;
        int failures = 0;
        std::optional<double> retryAt;
        bool refused = false;
        double jitter = 0;
        std::optional<double> pendingSince;
        std::unique_ptr<SyncTimer> timer;
        std::unique_ptr<SyncTimer> graceTimer;
    };

    Slot &slot(TenantResource resource) { return m_slots[std::size_t(resource)]; }
    const Slot &slot(TenantResource resource) const { return m_slots[std::size_t(resource)]; }
    void schedule(TenantResource resource);
    void beginRead(TenantResource resource);
    QCoro::Task<> runRead(TenantResource resource, quint64 generation, Read read);
    void finish(TenantResource resource, const std::exception_ptr &error);
    void graceExpired(TenantResource resource, double startedAt);
    double pollingPeriod(TenantResource resource) const;
    static void cancel(std::unique_ptr<SyncTimer> &timer);

    std::shared_ptr<SyncScheduler> m_scheduler;
    Clock m_now;
    Unit m_unit;
    std::array<Slot, kTenantResources.size()> m_slots;
    bool m_running = false;
    bool m_attached = false;
    quint64 m_generation = 0;
    std::function<bool()> m_watching;
    std::function<void(TenantResource, bool)> m_onStale;
};

} // namespace ostrane
