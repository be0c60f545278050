#pragma once

#include "foundation/core/WallClock.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

namespace ostrane {

/// Fires once when the wall clock reaches a date. A QTimer alone would not do: its clock stops
/// while the machine sleeps, and it takes at most ~24.8 days. This one waits in steps of at most
/// a minute and compares the wall clock after each, so it fires at most a minute late after a
/// sleep however far the date lies; recheck() (for wake notifications) looks at once.
/// Main thread.
class DeadlineTimer : public QObject
{
    Q_OBJECT

public:
    /// The longest single wait between two looks at the clock.
    static constexpr int kMaxStepMs = 60'000;

    explicit DeadlineTimer(const WallClock &clock = WallClock::system(), QObject *parent = nullptr);

    /// (Re)starts the wait; a date that is not in the future fires on the next turn of the
    /// event loop, never inside start().
    void start(const QDateTime &deadline);
    void stop();
    bool isActive() const { return m_active; }
    QDateTime deadline() const { return m_deadline; }
    /// Milliseconds until the next look at the clock while active.
    int nextCheckMs() const { return m_step.remainingTime(); }

public Q_SLOTS:
    /// Compares the clock with the deadline now: fires when it has passed, else waits again.
    void recheck();

Q_SIGNALS:
    void fired();

private:
    const WallClock &m_clock;
    QTimer m_step;
    QDateTime m_deadline;
    bool m_active = false;
};

} // namespace ostrane
