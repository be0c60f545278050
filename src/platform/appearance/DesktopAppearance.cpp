#include "platform/appearance/DesktopAppearance.h"

#include "foundation/core/AssignIfChanged.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcAppearance, "ostrane.platform.appearance")

namespace ostrane {

namespace {

const auto portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const auto settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const auto appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const auto colorSchemeKey = QStringLiteral("color-scheme");

/// Older portals wrap the value of Read in a second variant; newer ones do not.
QVariant unwrap(QVariant value)
{
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

QString DesktopAppearance::portalService()
{
    return QStringLiteral("org.freedesktop.portal.Desktop");
}

DesktopAppearance::DesktopAppearance(const QDBusConnection &bus, const QString &service, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_service(service)
{
    if (!m_bus.isConnected()) {
        qCInfo(lcAppearance) << "no session bus; drawing light";
        return;
    }
    m_bus.connect(m_service, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read();
}

void DesktopAppearance::read()
{
    auto message = QDBusMessage::createMethodCall(m_service, portalPath, settingsInterface, QStringLiteral("Read"));
    message << appearanceNamespace << colorSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError()) {
            qCInfo(lcAppearance) << "no appearance setting from the portal:" << reply.error().name();
            return;
        }
        if (!m_changeSeen) // a change announced meanwhile is newer than this answer
            apply(reply.value().variant());
    });
}

void DesktopAppearance::onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    if (nameSpace != appearanceNamespace || key != colorSchemeKey)
        return;
    m_changeSeen = true;
    apply(value.variant());
}

void DesktopAppearance::apply(const QVariant &value)
{
    const QVariant plain = unwrap(value);
    bool ok = false;
    const uint raw = plain.toUInt(&ok);
    ColorScheme scheme = ColorScheme::NoPreference;
    if (ok && plain.metaType() == QMetaType::fromType<uint>() && raw <= 2)
        scheme = static_cast<ColorScheme>(raw);
    else
        qCInfo(lcAppearance) << "unreadable color-scheme value; drawing light";
    if (assignIfChanged(m_colorScheme, scheme))
        Q_EMIT colorSchemeChanged();
}

} // namespace ostrane
