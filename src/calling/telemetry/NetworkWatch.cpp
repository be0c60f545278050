#include "calling/telemetry/NetworkWatch.h"

#include "platform/network/SystemPathMonitor.h"

namespace ostrane {

NetworkWatch::NetworkWatch(QObject *parent)
    : NetworkWatch([] { return std::make_unique<SystemPathMonitor>(); }, parent)
{
}

NetworkWatch::NetworkWatch(MonitorFactory makeMonitor, QObject *parent)
    : QObject(parent)
    , m_makeMonitor(std::move(makeMonitor))
{
}

NetworkWatch::~NetworkWatch()
{
    stop();
}

std::optional<QString> NetworkWatch::pathKind(const NetworkPath &path)
{
    if (!path.satisfied)
        return std::nullopt;
    if (path.wifi)
        return QStringLiteral("wifi");
    if (path.cellular)
        return QStringLiteral("cellular");
    if (path.ethernet)
        return QStringLiteral("ethernet");
    return QStringLiteral("other");
}

void NetworkWatch::start()
{
    if (m_monitor)
        return;
    NetworkPathMonitor *monitor = m_makeMonitor().release();
    monitor->setParent(this);
    m_monitor = monitor;
    connect(monitor, &NetworkPathMonitor::pathChanged, this,
            [this, monitor](const NetworkPath &path) { report(monitor, path); });
    monitor->start();
}

void NetworkWatch::stop()
{
    if (m_monitor) {
        m_monitor->cancel();
        // The monitor may be reporting right now (a handler that stops the watch): delete it
        // once that emission is over.
        m_monitor->deleteLater();
    }
    m_monitor = nullptr;
    m_kind.reset();
}

void NetworkWatch::report(const NetworkPathMonitor *monitor, const NetworkPath &path)
{
    // A report of a monitor that has since been stopped or replaced changes nothing.
    if (monitor != m_monitor)
        return;
    m_kind = pathKind(path);
    if (m_onChange)
        m_onChange(m_kind);
}

} // namespace ostrane
