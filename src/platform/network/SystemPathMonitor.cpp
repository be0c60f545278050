/*
 * Turns Qt's network information into NetworkPath reports. Both change signals lead to report(),
 * which reads the whole state afresh, so a report does not depend on which signal came. The
 * running flag makes a repeated start() harmless and silences reports after cancel().
 */
#include "platform/network/SystemPathMonitor.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

Q_LOGGING_CATEGORY(lcNetworkPath, "ostrane.platform.network-path")

namespace ostrane {

namespace {

NetworkPath currentPath(const QNetworkInformation &information)
{
    using Reachability = QNetworkInformation::Reachability;
    using Medium = QNetworkInformation::TransportMedium;
    const Reachability reachability = information.reachability();
    NetworkPath path;
    // Local and Site count as usable even without internet; Disconnected and Unknown do not. Local
    // over Ethernet gives satisfied and ethernet true, the rest false.
    path.satisfied = reachability == Reachability::Local || reachability == Reachability::Site
        || reachability == Reachability::Online;
    const Medium medium = information.transportMedium();
    path.wifi = medium == Medium::WiFi;
    path.cellular = medium == Medium::Cellular;
    path.ethernet = medium == Medium::Ethernet;
    return path;
}

} // namespace

void SystemPathMonitor::start()
{
    if (m_running)
        return;
    m_running = true;
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend()) {
        qCInfo(lcNetworkPath) << "No network information backend on this desktop";
        return;
    }
    const QNetworkInformation *information = QNetworkInformation::instance();
    connect(information, &QNetworkInformation::reachabilityChanged, this, &SystemPathMonitor::report);
    connect(information, &QNetworkInformation::transportMediumChanged, this, &SystemPathMonitor::report);
    // Like every later report, the first one arrives from the event loop, after start() returned.
    QMetaObject::invokeMethod(this, &SystemPathMonitor::report, Qt::QueuedConnection);
}

void SystemPathMonitor::cancel()
{
    m_running = false;
    // Drops both connections at once, so a later start() does not connect them twice; the instance
    // is null when no backend was loaded.
    if (const QNetworkInformation *information = QNetworkInformation::instance())
        disconnect(information, nullptr, this, nullptr);
}

void SystemPathMonitor::report()
{
    // The first report queued by start() can still arrive after cancel().
    if (!m_running)
        return;
    if (const QNetworkInformation *information = QNetworkInformation::instance())
        Q_EMIT pathChanged(currentPath(*information));
}

} // namespace ostrane
