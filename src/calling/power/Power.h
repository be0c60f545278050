#pragma once

#include "platform/power/ProcessActivity.h"
#include "platform/power/SleepWatch.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <memory>

namespace ostrane {

/// The coordinator's hold on the machine: the activity held while this computer takes
/// incoming calls ("Taking calls"), the one held while a call is in progress ("On a call"), and
/// the watch that re-synchronises calls when the machine wakes from sleep. Main thread.
class Power final : public QObject
{
    Q_OBJECT

public:
    /// bus: the login manager's bus (the system bus in the app).
    explicit Power(QDBusConnection bus = QDBusConnection::systemBus(), QObject *parent = nullptr);
    ~Power() override;

    /// Begins an activity on this object's bus; the caller keeps it in attached or calling.
    std::unique_ptr<ProcessActivity> beginActivity(quint64 options, QString reason) const;

    ProcessActivity *attached() const { return m_attached.get(); }
    /// Replaces the "Taking calls" activity; an empty one ends the current one.
    void setAttached(std::unique_ptr<ProcessActivity> activity) { m_attached = std::move(activity); }
    ProcessActivity *calling() const { return m_calling.get(); }
    /// Replaces the "On a call" activity; an empty one ends the current one.
    void setCalling(std::unique_ptr<ProcessActivity> activity) { m_calling = std::move(activity); }

    /// Watches for the machine waking; each wake runs onWake as a main-thread task of its own.
    /// The watch stays for the life of this object.
    void start(std::function<void()> onWake);
    const SleepWatch *wakeObserver() const { return m_wakeObserver.get(); }

private:
    QDBusConnection m_bus;
    std::unique_ptr<ProcessActivity> m_attached;
    std::unique_ptr<ProcessActivity> m_calling;
    std::unique_ptr<SleepWatch> m_wakeObserver;
};

} // namespace ostrane
