#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

namespace ostrane {

/// Work of this process that the desktop should let finish: begun with option bits and a
/// reason, held until the object goes. Of the options only keeping the system from idle sleep
/// means something here: such an activity holds a login manager's "idle" inhibitor, named after
/// the application, with the reason as its text, released the moment the activity ends. The
/// other bits (no automatic or sudden termination, no throttling) have no counterpart on this
/// desktop, so an activity that allows idle sleep holds nothing of the system's.
class ProcessActivity final : public QObject
{
    Q_OBJECT

public:
    /// The option bits callers use, with the same values as the platform the options come from.
    static constexpr quint64 idleSystemSleepDisabled = quint64(1) << 20;
    static constexpr quint64 userInitiated = 0x00FF'FFFF;
    static constexpr quint64 userInitiatedAllowingIdleSystemSleep = userInitiated & ~idleSystemSleepDisabled;

    /// bus: where the login manager answers (the system bus in the app).
    ProcessActivity(quint64 options, QString reason, const QDBusConnection &bus, QObject *parent = nullptr);
    ~ProcessActivity() override;

    quint64 options() const { return m_options; }
    QString reason() const { return m_reason; }
    /// Whether the login manager granted the inhibitor (it comes a moment after the start).
    bool holdsInhibitor() const { return m_inhibitor.isValid(); }

Q_SIGNALS:
    /// The login manager answered the inhibitor request (granted or not).
    void inhibitorAnswered();

private:
    quint64 m_options;
    QString m_reason;
    QDBusUnixFileDescriptor m_inhibitor;
};

} // namespace ostrane
