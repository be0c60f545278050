#pragma once

#include <QDBusConnection>
#include <QObject>

namespace ostrane {

/// Tells when the machine wakes from sleep: the login manager's PrepareForSleep signal with
/// false. Going to sleep is not reported.
class SleepWatch final : public QObject
{
    Q_OBJECT

public:
    /// bus: where the login manager announces sleep (the system bus in the app).
    explicit SleepWatch(const QDBusConnection &bus, QObject *parent = nullptr);

    /// Whether the bus took the subscription.
    bool isWatching() const { return m_watching; }

Q_SIGNALS:
    void woke();

private Q_SLOTS:
    void onPrepareForSleep(bool starting);

private:
    bool m_watching = false;
};

} // namespace ostrane
