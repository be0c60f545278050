/*
 * Creates activities and the wake watch on one bus connection; callers own the activities they
 * begin, while the watch belongs to this object.
 */
#include "calling/power/Power.h"

namespace ostrane {

Power::Power(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

Power::~Power() = default;

std::unique_ptr<ProcessActivity> Power::beginActivity(quint64 options, QString reason) const
{
    return std::make_unique<ProcessActivity>(options, std::move(reason), m_bus);
}

void Power::start(std::function<void()> onWake)
{
    m_wakeObserver = std::make_unique<SleepWatch>(m_bus);
    // Queued, so onWake runs from the event loop and not inside the watch's signal.
    connect(
        m_wakeObserver.get(), &SleepWatch::woke, this,
        [onWake = std::move(onWake)] {
            if (onWake)
                onWake();
        },
        Qt::QueuedConnection);
}

} // namespace ostrane
