/*
 * Plays a settings portal inside the test process, so that code reading desktop settings over
 * D-Bus meets values the test chose. Tests fill one hash through set or announce, and Read answers
 * bus calls from that same hash. The constructor claims the bus name first and exports the object
 * only if that worked; registered() reports whether both did.
 */
#include "support/platform/SettingsPortal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QUuid>

namespace ostrane::test {

namespace {

const auto kSettingsPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Joins both parts into one hash key, so "org.freedesktop.appearance" and "color-scheme" give
// "org.freedesktop.appearance color-scheme".
QString settingName(const QString &nameSpace, const QString &key)
{
    return nameSpace + QLatin1Char(' ') + key;
}

} // namespace

SettingsPortal::SettingsPortal()
    : m_service(QStringLiteral("app.ostrane.test.Portal") + QUuid::createUuid().toString(QUuid::Id128))
{
    auto bus = QDBusConnection::sessionBus();
    m_registered = bus.registerService(m_service)
        && bus.registerObject(kSettingsPortalPath, this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
}

SettingsPortal::~SettingsPortal()
{
    auto bus = QDBusConnection::sessionBus();
    bus.unregisterObject(kSettingsPortalPath);
    bus.unregisterService(m_service);
}

void SettingsPortal::set(const QString &nameSpace, const QString &key, const QVariant &value)
{
    m_values.insert(settingName(nameSpace, key), value);
}

bool SettingsPortal::announce(const QString &nameSpace, const QString &key, const QVariant &value)
{
    set(nameSpace, key, value);
    // The value is stored before the signal goes out, so a client that calls Read on hearing it
    // gets the new value.
    auto signal = QDBusMessage::createSignal(kSettingsPortalPath, QStringLiteral("org.freedesktop.portal.Settings"),
                                             QStringLiteral("SettingChanged"));
    signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
    return QDBusConnection::sessionBus().send(signal);
}

QVariant SettingsPortal::colour(double red, double green, double blue)
{
    QDBusArgument argument;
    // The structure makes this one argument of type (ddd); without it the three doubles would be
    // separate values.
    argument.beginStructure();
    argument << red << green << blue;
    argument.endStructure();
    return QVariant::fromValue(argument);
}

QDBusVariant SettingsPortal::Read(const QString &nameSpace, const QString &key)
{
    const auto found = m_values.constFind(settingName(nameSpace, key));
    if (found == m_values.cend()) {
        // Once an error reply is sent, Qt D-Bus ignores the slot's return value, so the empty
        // variant below never reaches the caller.
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                       QStringLiteral("Requested setting not found"));
        return {};
    }
    if (wrapTwice)
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
    return QDBusVariant(*found);
}

} // namespace ostrane::test
