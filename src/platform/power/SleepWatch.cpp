/*
 * Subscribes to the login manager's sleep signal on construction and passes on only the half that
 * marks waking.
 */
#include "platform/power/SleepWatch.h"

#include "platform/power/Logind.h"

namespace ostrane {

SleepWatch::SleepWatch(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
{
    // connect() is not const, so it is called on a copy, which refers to the same connection.
    QDBusConnection connection = bus;
    m_watching = connection.isConnected()
        && connection.connect(logind::service, logind::path, logind::managerInterface,
                              QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
}

void SleepWatch::onPrepareForSleep(bool starting)
{
    if (!starting)
        Q_EMIT woke();
}

} // namespace ostrane
