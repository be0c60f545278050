/*
 * Keeps timers as entries in a list and fires them from advance(), on the caller's stack, with no
 * real waiting. Handles point weakly at their entries and can only mark them dead; advance()
 * removes the dead ones before each pick. With every(3) at time 0, advance(10) fires at 3, 6 and
 * 9, leaving a pending delay of 2.
 */
#include "support/calling/ManualScheduler.h"

#include <algorithm>

namespace ostrane::test {

struct ManualScheduler::Entry {
    double due = 0;
    double interval = 0;
    bool repeating = false;
    bool live = true;
    quint64 order = 0;
    Action action;
};

class ManualScheduler::Handle : public SyncTimer
{
public:
    explicit Handle(std::weak_ptr<Entry> entry)
        : m_entry(std::move(entry))
    {
    }
    // Does nothing if the entry is already gone.
    void invalidate() override
    {
        if (const auto entry = m_entry.lock())
            entry->live = false;
    }

private:
    std::weak_ptr<Entry> m_entry;
};

ManualScheduler::ManualScheduler() = default;
ManualScheduler::~ManualScheduler() = default;

std::unique_ptr<SyncTimer> ManualScheduler::after(double seconds, Action action)
{
    return start(seconds, false, std::move(action));
}

std::unique_ptr<SyncTimer> ManualScheduler::every(double seconds, Action action)
{
    return start(seconds, true, std::move(action));
}

std::unique_ptr<SyncTimer> ManualScheduler::start(double seconds, bool repeating, Action action)
{
    // The delay is recorded as asked, before a negative one is raised to zero for the due time.
    m_requested.append(seconds);
    auto entry = std::make_shared<Entry>();
    entry->due = m_now + std::max(seconds, 0.0);
    entry->interval = seconds;
    entry->repeating = repeating;
    entry->order = m_nextOrder++;
    entry->action = std::move(action);
    m_entries.append(entry);
    return std::make_unique<Handle>(entry);
}

void ManualScheduler::advance(double seconds)
{
    const double end = m_now + seconds;
    for (;;) {
        // Cleaning and searching again on each round lets timers that an action starts or
        // invalidates count at once.
        m_entries.removeIf([](const auto &entry) { return !entry->live; });
        const auto next = std::min_element(m_entries.cbegin(), m_entries.cend(), [](const auto &a, const auto &b) {
            return a->due < b->due || (a->due == b->due && a->order < b->order);
        });
        // The tolerance absorbs rounding: three steps of 0.1 add up to slightly more than 0.3, yet
        // must fire within advance(0.3).
        if (next == m_entries.cend() || (*next)->due > end + 1e-9)
            break;
        const std::shared_ptr<Entry> &entry = *next; // read before the action runs
        m_now = std::max(m_now, entry->due);
        // A repeating timer without a positive interval fires once, since it would otherwise stay
        // due and the loop would never end.
        if (entry->repeating && entry->interval > 0) {
            entry->due += entry->interval;
            // A fresh order number puts it behind timers already waiting for the same moment.
            entry->order = m_nextOrder++;
        } else {
            entry->live = false;
        }
        const Action action = entry->action; // the action may invalidate or replace its own timer
        action();
    }
    m_now = end;
}

QList<double> ManualScheduler::pendingDelays() const
{
    QList<double> delays;
    for (const auto &entry : m_entries) {
        if (entry->live)
            delays.append(entry->due - m_now);
    }
    std::sort(delays.begin(), delays.end());
    return delays;
}

qsizetype ManualScheduler::pendingCount() const
{
    return std::count_if(m_entries.cbegin(), m_entries.cend(), [](const auto &entry) { return entry->live; });
}

} // namespace ostrane::test
