#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusPendingCall>
#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QThread>

class QDBusServiceWatcher;

namespace ostrane::test {

/// A stand-in tray of the desktop: the status-notifier watcher (org.kde.StatusNotifierWatcher,
/// the one well-known name a tray has) with a host registered, on a connection of its own to the
/// test run's private session bus. While it runs, Qt finds a tray and an application's tray item
/// registers here; the test then clicks the item as a host does (`activate`, `contextMenu`).
/// It answers on a thread of its own: Qt asks it whether a host is there with calls that block
/// the main thread. Only one runs on a bus at a time: `registered()` is false when the name was
/// taken.
class StatusNotifierWatcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)

public:
    StatusNotifierWatcher();
    ~StatusNotifierWatcher() override;

    bool registered() const { return m_registered; }
    /// The items registered and still on the bus, each as "service/path", in order of arrival.
    QStringList items() const;

    /// A left click on the item at a point of the screen: sends it Activate(x, y) and returns at
    /// once, as a host does; false when the call could not be sent.
    bool activate(const QString &item, QPoint at);
    /// A right click on the item at a point: ContextMenu(x, y).
    bool contextMenu(const QString &item, QPoint at);
    /// Asks the item for one of its properties, as a host reads them; the answer follows every
    /// click sent before it.
    QDBusPendingCall property(const QString &item, const QString &name);

    bool IsStatusNotifierHostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &serviceOrPath);
    void RegisterStatusNotifierHost(const QString &service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &item);
    void StatusNotifierItemUnregistered(const QString &item);
    void StatusNotifierHostRegistered();

private:
    bool click(const QString &item, const QString &method, QPoint at);
    static QDBusMessage itemCall(const QString &item, const QString &interface, const QString &method);
    void serviceGone(const QString &service);

    QThread m_thread;
    QDBusConnection m_bus;
    QDBusServiceWatcher *m_owners;
    bool m_registered = false;
    mutable QMutex m_lock;
    QStringList m_items;
};

} // namespace ostrane::test
