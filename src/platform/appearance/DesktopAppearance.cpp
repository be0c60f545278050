/*
 * Follows the desktop's appearance settings over D-Bus and signals when what it holds changes. The
 * constructor subscribes to SettingChanged first and then sends one asynchronous Read per entry of
 * settings(); both paths meet in that entry's apply method, which turns the variant into a member.
 * m_changesSeen settles the race between them: an announced value beats the answer to a Read that
 * is still on its way. Two settings feed one result, reducedMotion(), so both go through
 * setMotion(). Values of an unexpected type count as the default, not as an error.
 */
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

// Ties one portal setting, identified by namespace and key together, to the member function that
// takes its value.
struct DesktopAppearance::Setting {
    QString nameSpace;
    QString key;
    void (DesktopAppearance::*apply)(const QVariant &);

    // Serves as the key of m_changesSeen as well as log text, so read() and onSettingChanged()
    // must both build it here.
    QString name() const { return nameSpace + QLatin1Char(' ') + key; }
};

namespace {

const auto portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const auto settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

/// Older portals wrap the value of Read in a second variant; newer ones do not.
QVariant unwrap(QVariant value)
{
    // Four layers at most: a value nested deeper comes back still wrapped and fails the type
    // checks of the apply methods. A plain value passes through untouched.
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<uint> readUnsigned(const QVariant &value)
{
    // The exact type is asked for because toUInt() would also convert a string or a bool.
    if (value.metaType() != QMetaType::fromType<uint>())
        return std::nullopt;
    return value.toUInt();
}

/// The accent colour is a structure of three doubles from 0 to 1; anything else is no colour.
std::optional<DesktopAppearance::Rgb> readColor(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QStringLiteral("(ddd)"))
        return std::nullopt;
    // Starts outside the range, so a component that extraction left alone is refused below.
    double red = -1;
    double green = -1;
    double blue = -1;
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    const auto inRange = [](double component) { return component >= 0 && component <= 1; }; // NaN is not
    if (!inRange(red) || !inRange(green) || !inRange(blue))
        return std::nullopt;
    return DesktopAppearance::Rgb{red, green, blue};
}

} // namespace

QString DesktopAppearance::portalService()
{
    return QStringLiteral("org.freedesktop.portal.Desktop");
}

const QList<DesktopAppearance::Setting> &DesktopAppearance::settings()
{
    static const QList<Setting> list{
        {QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
         &DesktopAppearance::applyColorScheme},
        {QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
         &DesktopAppearance::applyAccentColor},
        {QStringLiteral("org.freedesktop.appearance"), QStringLiteral("reduced-motion"),
         &DesktopAppearance::applyReducedMotion},
        {QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
         &DesktopAppearance::applyAnimations},
    };
    return list;
}

DesktopAppearance::DesktopAppearance(const QDBusConnection &bus, const QString &service, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_service(service)
{
    // Returns with no read pending, so settled() is true from the start and the defaults stand.
    if (!m_bus.isConnected()) {
        qCInfo(lcAppearance) << "no session bus; drawing light with full motion";
        return;
    }
    // QtDBus finds the slot by the names of its parameter types: the name QDBusVariant is only
    // known once something has used the type, which the first connection of a run may precede.
    qRegisterMetaType<QDBusVariant>();
    // Subscribing comes before the reads, so that no change can fall between an answer and the
    // subscription. If it fails, the first reads are still made.
    if (!m_bus.connect(m_service, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                       SLOT(onSettingChanged(QString, QString, QDBusVariant))))
        qCWarning(lcAppearance) << "cannot follow the portal's setting changes:" << m_bus.lastError().message();
    for (const Setting &setting : settings())
        read(setting);
}

void DesktopAppearance::read(const Setting &setting)
{
    auto message = QDBusMessage::createMethodCall(m_service, portalPath, settingsInterface, QStringLiteral("Read"));
    message << setting.nameSpace << setting.key;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    // All reads are counted before the first answer can be handled, since watchers report through
    // the event loop. settledChanged() therefore comes once, after the last answer.
    ++m_pendingReads;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, setting](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError())
            qCInfo(lcAppearance) << "the portal offers no" << setting.name() << reply.error().name();
        else if (!m_changesSeen.contains(setting.name())) // a change announced meanwhile is newer than this answer
            (this->*setting.apply)(unwrap(reply.value().variant()));
        // Errors and overtaken answers count too, or settled() would stay false for good.
        if (--m_pendingReads == 0)
            Q_EMIT settledChanged();
    });
}

void DesktopAppearance::onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    for (const Setting &setting : settings()) {
        if (setting.nameSpace == nameSpace && setting.key == key) {
            m_changesSeen.insert(setting.name());
            (this->*setting.apply)(unwrap(value.variant()));
        }
    }
}

void DesktopAppearance::applyColorScheme(const QVariant &value)
{
    ColorScheme scheme = ColorScheme::NoPreference;
    // The range check keeps the cast within the enum: 2 becomes PreferLight, while 3 falls back to
    // no preference.
    if (const auto raw = readUnsigned(value); raw && *raw <= 2)
        scheme = static_cast<ColorScheme>(*raw);
    else
        qCInfo(lcAppearance) << "unreadable color-scheme value; drawing light";
    if (assignIfChanged(m_colorScheme, scheme))
        Q_EMIT colorSchemeChanged();
}

void DesktopAppearance::applyAccentColor(const QVariant &value)
{
    const auto accent = readColor(value);
    if (!accent)
        qCInfo(lcAppearance) << "no usable accent colour; using the default";
    // An unusable value is empty here and replaces a colour held before.
    if (assignIfChanged(m_accentColor, accent))
        Q_EMIT accentColorChanged();
}

void DesktopAppearance::applyReducedMotion(const QVariant &value)
{
    // Unknown values count as no preference.
    setMotion(readUnsigned(value) == 1u, m_animationsEnabled);
}

void DesktopAppearance::applyAnimations(const QVariant &value)
{
    // Passes the other setting's stored value on unchanged. A value that is not a bool counts as
    // animations switched on.
    setMotion(m_motionReduced, value.metaType() == QMetaType::fromType<bool>() ? value.toBool() : true);
}

void DesktopAppearance::setMotion(bool reduced, bool animationsEnabled)
{
    // Compares the combined result, not the two inputs: when motion is already reduced and
    // animations are then switched off as well, reducedMotion() stays true and nothing is emitted.
    const bool before = reducedMotion();
    m_motionReduced = reduced;
    m_animationsEnabled = animationsEnabled;
    if (reducedMotion() != before)
        Q_EMIT reducedMotionChanged();
}

} // namespace ostrane
