#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace ostrane::test {

/// A stand-in desktop notification service (org.freedesktop.Notifications) on a connection of
/// its own to the test run's private session bus, under a name of its own (`service()`). It
/// keeps every Notify call as it arrived, shows one notification per number (a call that names
/// a number on screen replaces it), and lets the test click a notification (`invoke`) or close
/// it (`close`) as a person would.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Posted {
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        /// The number the service answered.
        uint id = 0;
    };

    explicit NotificationServer(QStringList capabilities = {QStringLiteral("body"), QStringLiteral("body-markup"),
                                                            QStringLiteral("actions")});
    ~NotificationServer() override;

    QString service() const { return m_service; }
    bool registered() const { return m_registered; }
    const QList<Posted> &posted() const { return m_posted; }
    /// The numbers of the notifications on screen, in the order they first appeared.
    const QList<uint> &onScreen() const { return m_onScreen; }
    /// How many times a client asked for the service's capabilities.
    int capabilityAsks() const { return m_capabilityAsks; }

    /// Sends ActionInvoked for the notification, then closes it as the desktop does.
    void invoke(uint id, const QString &actionKey = QStringLiteral("default"));
    void close(uint id);

public Q_SLOTS:
    QStringList GetCapabilities();
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);
    void CloseNotification(uint id);

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QString m_service;
    QStringList m_capabilities;
    bool m_registered = false;
    QList<Posted> m_posted;
    QList<uint> m_onScreen;
    uint m_next = 1;
    int m_capabilityAsks = 0;
};

} // namespace ostrane::test
