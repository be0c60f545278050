#include "support/platform/StatusNotifierWatcher.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QMutexLocker>
#include <QUuid>

namespace ostrane::test {

namespace {

const auto kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const auto kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
/// Where an item that registers by its bus name alone is found.
const auto kItemPath = QStringLiteral("/StatusNotifierItem");
const auto kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

} // namespace

StatusNotifierWatcher::StatusNotifierWatcher()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                          QStringLiteral("tray-") + QUuid::createUuid().toString(QUuid::Id128)))
    , m_owners(new QDBusServiceWatcher({}, m_bus, QDBusServiceWatcher::WatchForUnregistration, this))
{
    connect(m_owners, &QDBusServiceWatcher::serviceUnregistered, this, &StatusNotifierWatcher::serviceGone);
    // Registered before it moves: the object that sends its signals on the bus goes with it.
    m_registered = m_bus.registerObject(kWatcherPath, this,
                                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                            | QDBusConnection::ExportAllProperties)
        && m_bus.registerService(kWatcherService);
    m_thread.setObjectName(QStringLiteral("tray watcher"));
    m_thread.start();
    moveToThread(&m_thread);
}

StatusNotifierWatcher::~StatusNotifierWatcher()
{
    m_bus.unregisterObject(kWatcherPath);
    m_bus.unregisterService(kWatcherService);
    // Back to the main thread before its own thread ends, so that it and its watch go there.
    QThread *main = QCoreApplication::instance()->thread();
    QMetaObject::invokeMethod(
        this, [this, main] { moveToThread(main); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_owners;
    QDBusConnection::disconnectFromBus(m_bus.name());
}

QStringList StatusNotifierWatcher::items() const
{
    const QMutexLocker locked(&m_lock);
    return m_items;
}

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString &serviceOrPath)
{
    // An item names either its bus name (found at the usual path) or a path on the caller's
    // connection.
    const bool byPath = serviceOrPath.startsWith(u'/');
    const QString service = byPath ? message().service() : serviceOrPath;
    const QString item = service + (byPath ? serviceOrPath : kItemPath);
    {
        const QMutexLocker locked(&m_lock);
        if (m_items.contains(item))
            return;
        m_items.append(item);
    }
    m_owners->addWatchedService(service);
    Q_EMIT StatusNotifierItemRegistered(item);
}

void StatusNotifierWatcher::RegisterStatusNotifierHost(const QString &)
{
    Q_EMIT StatusNotifierHostRegistered();
}

void StatusNotifierWatcher::serviceGone(const QString &service)
{
    m_owners->removeWatchedService(service);
    QStringList gone;
    {
        const QMutexLocker locked(&m_lock);
        for (const QString &item : std::as_const(m_items)) {
            if (item.startsWith(service + u'/'))
                gone.append(item);
        }
        for (const QString &item : std::as_const(gone))
            m_items.removeOne(item);
    }
    for (const QString &item : std::as_const(gone))
        Q_EMIT StatusNotifierItemUnregistered(item);
}

bool StatusNotifierWatcher::activate(const QString &item, QPoint at)
{
    return click(item, QStringLiteral("Activate"), at);
}

bool StatusNotifierWatcher::contextMenu(const QString &item, QPoint at)
{
    return click(item, QStringLiteral("ContextMenu"), at);
}

QDBusPendingCall StatusNotifierWatcher::property(const QString &item, const QString &name)
{
    QDBusMessage get = itemCall(item, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kItemInterface << name;
    return m_bus.asyncCall(get);
}

bool StatusNotifierWatcher::click(const QString &item, const QString &method, QPoint at)
{
    QDBusMessage call = itemCall(item, kItemInterface, method);
    call << at.x() << at.y();
    // A host does not wait for the item: the item's application may be this very process.
    return m_bus.send(call);
}

QDBusMessage StatusNotifierWatcher::itemCall(const QString &item, const QString &interface, const QString &method)
{
    const qsizetype slash = item.indexOf(u'/');
    return QDBusMessage::createMethodCall(item.left(slash), item.mid(slash), interface, method);
}

} // namespace ostrane::test
