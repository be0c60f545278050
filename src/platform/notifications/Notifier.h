#pragma once

#include "platform/notifications/TextNotice.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace ostrane {

/// The application's way to the desktop's notifications: the freedesktop notification service
/// (org.freedesktop.Notifications) on the session bus. That service keeps no permission per
/// application: anything on the bus may show notifications, so the application counts as
/// allowed exactly while a notification service is there to show them, and as refused when
/// none runs and none can be started.
///
/// New inbound texts go to the service as notifications with one action, the default one (a
/// click on the notification), which opens the thread through `onOpenThread`. Only the service
/// that owns the name may report such a click, and only for a notification this notifier
/// posted. Main thread.
class Notifier : public QObject
{
    Q_OBJECT

public:
    /// The permission states of a notification centre; this desktop answers only `denied` and
    /// `authorized`.
    enum class Authorization { notDetermined, denied, authorized, provisional, ephemeral };
    Q_ENUM(Authorization)

    /// service: the notification service's bus name (tests name a stand-in of their own).
    explicit Notifier(QDBusConnection bus = QDBusConnection::sessionBus(), QString service = serviceName(),
                      QObject *parent = nullptr);

    /// A fake notifier never touches the desktop's service and counts as allowed.
    bool fake() const { return m_fake; }
    void setFake(bool fake) { m_fake = fake; }

    /// Whether notifications can be shown now: a notification service owns its name on the
    /// bus, or the bus can start one. Never fails: no bus, or no answer, is `denied`.
    QCoro::Task<Authorization> authorizationStatus();
    /// Asks for permission to show alerts with sounds. The service keeps no permission to ask
    /// the person for: this makes sure the service runs, starting it when the bus can (within
    /// five seconds). Callers read authorizationStatus() afterwards.
    QCoro::Task<> requestAuthorization();
    /// Opens the desktop's notification settings where it has a settings program that shows
    /// them; does nothing elsewhere.
    static void openSettings();

    static QString serviceName() { return QStringLiteral("org.freedesktop.Notifications"); }

    /// Shows a notification of a new inbound text at once; one with the identifier of a
    /// notification still on screen replaces it. Posts go out one after the other; what the
    /// service answers is not looked at beyond the notification's number.
    void notifyText(const TextNotice &notice);
    /// What a click on a text notification does with its thread id.
    void setOnOpenThread(std::function<void(const QString &threadId)> onOpenThread)
    {
        m_onOpenThread = std::move(onOpenThread);
    }

private Q_SLOTS:
    void actionInvoked(uint id, const QString &actionKey);
    void notificationClosed(uint id, uint reason);

private:
    static QCoro::Task<Authorization> readAuthorization(QDBusConnection bus, QString service);
    QCoro::Task<> postQueued();

    QDBusConnection m_bus;
    QString m_service;
    bool m_fake = false;
    std::function<void(const QString &)> m_onOpenThread;
    QList<TextNotice> m_queue;
    bool m_posting = false;
    /// The service's numbers of the notifications on screen: by identifier, and their threads.
    QHash<QString, uint> m_shown;
    QHash<uint, QString> m_threads;
};

} // namespace ostrane
