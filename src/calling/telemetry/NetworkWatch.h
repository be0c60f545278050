#pragma once

#include "platform/network/NetworkPathMonitor.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ostrane {

/// The coordinator's watcher of the machine's network kind: "wifi", "cellular", "ethernet",
/// "other", or none for no usable path. Stopped at first; the first call whose media joins
/// starts it and it stops when no live call remains. Main thread only.
class NetworkWatch final : public QObject
{
    Q_OBJECT

public:
    using MonitorFactory = std::function<std::unique_ptr<NetworkPathMonitor>()>;
    using ChangeHandler = std::function<void(const std::optional<QString> &kind)>;

    /// Watches with the desktop's own monitor.
    explicit NetworkWatch(QObject *parent = nullptr);
    /// Watches with monitors from the factory (one per start).
    explicit NetworkWatch(MonitorFactory makeMonitor, QObject *parent = nullptr);
    ~NetworkWatch() override;

    /// The kind of a path: none when it is not usable; Wi-Fi, then cellular, then Ethernet
    /// win in that order; any other usable path is "other".
    static std::optional<QString> pathKind(const NetworkPath &path);

    /// Starts a monitor unless one runs.
    void start();
    /// Cancels the monitor; the kind becomes none. The change handler stays.
    void stop();
    bool isRunning() const { return m_monitor != nullptr; }

    /// The kind of the running monitor's latest report; none while stopped and until then.
    std::optional<QString> kind() const { return m_kind; }
    /// Called with the kind after every report of the running monitor, also an unchanged one.
    void setOnChange(ChangeHandler onChange) { m_onChange = std::move(onChange); }

private:
    void report(const NetworkPathMonitor *monitor, const NetworkPath &path);

    MonitorFactory m_makeMonitor;
    QPointer<NetworkPathMonitor> m_monitor;
    std::optional<QString> m_kind;
    ChangeHandler m_onChange;
};

} // namespace ostrane
