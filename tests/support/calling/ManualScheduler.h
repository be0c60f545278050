#pragma once

#include "calling/timing/SyncScheduler.h"

#include <QList>

#include <memory>

namespace ostrane::test {

/// A SyncScheduler on a clock that moves only when the test says so: advance() fires every
/// timer that falls due, in order of due time, each at its own moment. Timers started or
/// invalidated by an action take part in the same advance. Like the real scheduler, dropping
/// a handle does not stop its timer.
class ManualScheduler : public SyncScheduler
{
public:
    ManualScheduler();
    ~ManualScheduler() override;

    std::unique_ptr<SyncTimer> after(double seconds, Action action) override;
    std::unique_ptr<SyncTimer> every(double seconds, Action action) override;

    /// Seconds since the scheduler was made.
    double now() const override { return m_now; }
    /// Moves the clock forward and fires what falls due on the way.
    void advance(double seconds);
    /// Seconds from now until each live timer next fires, soonest first.
    QList<double> pendingDelays() const;
    /// Live timers (not yet fired one-shot, not invalidated).
    qsizetype pendingCount() const;
    /// Every delay ever asked of after() and every(), in order: the backoff a loop used.
    const QList<double> &requestedDelays() const { return m_requested; }

private:
    struct Entry;
    class Handle;
    std::unique_ptr<SyncTimer> start(double seconds, bool repeating, Action action);

    double m_now = 0;
    quint64 m_nextOrder = 0;
    QList<std::shared_ptr<Entry>> m_entries;
    QList<double> m_requested;
};

} // namespace ostrane::test
