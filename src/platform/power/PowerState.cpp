/*
 * Finds the power profiles daemon by trying its bus names in turn, then mirrors two of its
 * properties. readAll() asks one candidate for its properties and moves to the next on an error;
 * the first that answers is kept in m_service and subscribed to. Its values and those of later
 * change signals both go through apply(), which emits changed().
 */
#include "platform/power/PowerState.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

#include <array>

Q_LOGGING_CATEGORY(lcPowerState, "ostrane.platform.power-state")

namespace ostrane {

namespace {

struct DaemonName {
    const char *service;
    const char *path;
};

// The daemon's current name first, then the name older releases use.
constexpr std::array<DaemonName, 2> daemonNames{{
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"},
}};

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

int thermalLevelFor(const QString &degradedReason)
{
    // An empty reason gives 0, "high-operating-temperature" gives 2 and another text gives 1. The
    // search is for a substring, so a text that lists several reasons still gives 2 when heat is
    // among them.
    if (degradedReason.isEmpty())
        return 0;
    return degradedReason.contains(u"high-operating-temperature"_qs) ? 2 : 1;
}

} // namespace

PowerState::PowerState(QObject *parent)
    : PowerState(QDBusConnection::systemBus(), parent)
{
}

PowerState::PowerState(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (m_bus.isConnected())
        readAll(0);
}

void PowerState::readAll(int candidate)
{
    // With two names, candidate 2 ends the search: the defaults stay as they are and changed() is
    // not emitted.
    if (candidate >= int(daemonNames.size())) {
        qCInfo(lcPowerState) << "No power profiles daemon: low-power mode off, no thermal state";
        return;
    }
    const DaemonName &name = daemonNames.at(std::size_t(candidate));
    const QString service = QString::fromLatin1(name.service);
    QDBusMessage call = QDBusMessage::createMethodCall(service, QString::fromLatin1(name.path), propertiesInterface,
                                                       QStringLiteral("GetAll"));
    // The service name doubles as the interface name, here and in the check in
    // onPropertiesChanged().
    call << service;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, candidate, name](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *w;
        if (reply.isError()) {
            readAll(candidate + 1);
            return;
        }
        m_service = QString::fromLatin1(name.service);
        m_bus.connect(m_service, QString::fromLatin1(name.path), propertiesInterface,
                      QStringLiteral("PropertiesChanged"), this,
                      SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
        apply(reply.value());
    });
}

void PowerState::onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
{
    if (interface == m_service)
        apply(changed);
}

void PowerState::apply(const QVariantMap &properties)
{
    const auto profile = properties.constFind(QStringLiteral("ActiveProfile"));
    if (profile != properties.cend())
        m_lowPower = profile->toString() == u"power-saver"_qs;
    const auto degraded = properties.constFind(QStringLiteral("PerformanceDegraded"));
    // A change signal may carry other properties only, so a missing reason leaves a known level
    // alone. In the first answer a missing reason counts as empty, which turns the level from none
    // into 0.
    if (degraded != properties.cend() || !m_thermal)
        m_thermal = thermalLevelFor(degraded != properties.cend() ? degraded->toString() : QString());
    Q_EMIT changed();
}

} // namespace ostrane
