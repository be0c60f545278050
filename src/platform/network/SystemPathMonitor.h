#pragma once

#include "platform/network/NetworkPathMonitor.h"

namespace ostrane {

/// The network path as Qt's network information backend of this desktop sees it (the network
/// manager's state over D-Bus). A desktop without such a backend gives no reports.
class SystemPathMonitor final : public NetworkPathMonitor
{
    Q_OBJECT

public:
    using NetworkPathMonitor::NetworkPathMonitor;
    void start() override;
    void cancel() override;

private:
    void report();

    bool m_running = false;
};

} // namespace ostrane
