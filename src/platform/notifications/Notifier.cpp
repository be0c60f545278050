#include "platform/notifications/Notifier.h"

#include "foundation/core/Detach.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <QCoro/QCoroDBus>

Q_LOGGING_CATEGORY(lcNotifier, "ostrane.platform.notifications")

namespace ostrane {

namespace {

QDBusMessage busCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

const auto kPath = QStringLiteral("/org/freedesktop/Notifications");
const auto kNotificationsInterface = QStringLiteral("org.freedesktop.Notifications");
/// How long asking for the notification service may take, its start included.
constexpr int kAskTimeoutMs = 5000;
/// The action of a click on the notification itself.
const auto kDefaultAction = QStringLiteral("default");

} // namespace

Notifier::Notifier(QDBusConnection bus, QString service, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_service(std::move(service))
{
    // Naming the service makes the bus library pass on only signals from its owner.
    if (m_bus.isConnected()) {
        m_bus.connect(m_service, kPath, kNotificationsInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(actionInvoked(uint, QString)));
        m_bus.connect(m_service, kPath, kNotificationsInterface, QStringLiteral("NotificationClosed"), this,
                      SLOT(notificationClosed(uint, uint)));
    }
}

void Notifier::notifyText(const TextNotice &notice)
{
    if (m_fake || !m_bus.isConnected())
        return;
    m_queue.append(notice);
    if (!m_posting)
        detach(postQueued());
}

QCoro::Task<> Notifier::postQueued()
{
    // One at a time, so that a second notice with the identifier of the first replaces it
    // even when both are posted before the service has answered the first.
    QPointer self(this);
    m_posting = true;
    while (self && !m_queue.isEmpty()) {
        const TextNotice notice = m_queue.takeFirst();
        const QDBusMessage capabilities = co_await m_bus.asyncCall(QDBusMessage::createMethodCall(
            m_service, kPath, kNotificationsInterface, QStringLiteral("GetCapabilities")));
        if (!self)
            co_return;
        // The body is markup to a service that reads markup: a text's own "<" or "&" must stay
        // text there.
        const bool markup = capabilities.type() == QDBusMessage::ReplyMessage
            && capabilities.arguments().value(0).toStringList().contains(QStringLiteral("body-markup"));
        QDBusMessage notify =
            QDBusMessage::createMethodCall(m_service, kPath, kNotificationsInterface, QStringLiteral("Notify"));
        const QVariantMap hints{
            {QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName()},
            {QStringLiteral("category"), QStringLiteral("im.received")},
        };
        notify << QGuiApplication::applicationDisplayName() << m_shown.value(notice.identifier(), 0U) << QString()
               << notice.title << (markup ? notice.body.toHtmlEscaped() : notice.body)
               << QStringList{kDefaultAction, QStringLiteral("Open")} << hints << -1;
        const QDBusMessage reply = co_await m_bus.asyncCall(notify);
        if (!self)
            co_return;
        if (reply.type() != QDBusMessage::ReplyMessage) {
            qCInfo(lcNotifier) << "The notification service did not take a notification:" << reply.errorName();
            continue;
        }
        const uint id = reply.arguments().value(0).toUInt();
        m_shown.insert(notice.identifier(), id);
        m_threads.insert(id, notice.threadId);
    }
    if (self)
        m_posting = false;
}

void Notifier::actionInvoked(uint id, const QString &actionKey)
{
    if (actionKey != kDefaultAction)
        return;
    const auto thread = m_threads.constFind(id);
    if (thread == m_threads.cend() || !m_onOpenThread)
        return;
    m_onOpenThread(QString(*thread)); // a copy: opening the thread may take its entry away
}

void Notifier::notificationClosed(uint id, uint)
{
    m_threads.remove(id);
    for (auto shown = m_shown.begin(); shown != m_shown.end();) {
        if (shown.value() == id)
            shown = m_shown.erase(shown);
        else
            ++shown;
    }
}

QCoro::Task<Notifier::Authorization> Notifier::authorizationStatus()
{
    if (m_fake)
        co_return Authorization::authorized;
    // The answer needs nothing of this object: it is read on a copy of the bus.
    const Authorization status = co_await readAuthorization(m_bus, m_service);
    co_return status;
}

QCoro::Task<Notifier::Authorization> Notifier::readAuthorization(QDBusConnection bus, QString service)
{
    if (!bus.isConnected())
        co_return Authorization::denied;
    QDBusMessage hasOwner = busCall(QStringLiteral("NameHasOwner"));
    hasOwner << service;
    const QDBusMessage owned = co_await bus.asyncCall(hasOwner);
    if (owned.type() == QDBusMessage::ReplyMessage && owned.arguments().value(0).toBool())
        co_return Authorization::authorized;
    const QDBusMessage activatable = co_await bus.asyncCall(busCall(QStringLiteral("ListActivatableNames")));
    if (activatable.type() == QDBusMessage::ReplyMessage
        && activatable.arguments().value(0).toStringList().contains(service))
        co_return Authorization::authorized;
    qCInfo(lcNotifier) << "No notification service on the session bus: notifications are off";
    co_return Authorization::denied;
}

QCoro::Task<> Notifier::requestAuthorization()
{
    if (m_fake || !m_bus.isConnected())
        co_return;
    // A call to the service's name starts the service when the bus can start one; the answer
    // itself is not needed.
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(m_service, kPath, kNotificationsInterface, QStringLiteral("GetCapabilities"));
    const QDBusMessage answer = co_await m_bus.asyncCall(ask, kAskTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage)
        qCInfo(lcNotifier) << "No notification service answered:" << answer.errorName();
}

void Notifier::openSettings()
{
    // The desktops' settings programs that open on their notifications page; a fixed command.
    const QString gnome = QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
    if (!gnome.isEmpty()) {
        QProcess::startDetached(gnome, {QStringLiteral("notifications")});
        return;
    }
    const QString plasma = QStandardPaths::findExecutable(QStringLiteral("systemsettings"));
    if (!plasma.isEmpty()) {
        QProcess::startDetached(plasma, {QStringLiteral("kcm_notifications")});
        return;
    }
    qCInfo(lcNotifier) << "No settings program for notifications on this desktop";
}

} // namespace ostrane
