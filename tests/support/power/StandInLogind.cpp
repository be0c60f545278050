/*
 * Plays the login manager on D-Bus for tests: a client's Inhibit call reaches the adaptor, which
 * passes it to inhibit(), and the pipe made there lets held() see later whether the caller still
 * has its end. Clients can find it by the service name once start() has succeeded. Sleep signals
 * go out from prepareForSleep() as messages built by hand.
 */
#include "support/power/StandInLogind.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace ostrane::test {

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString connectionName = QStringLiteral("stand-in-logind");

class ManagerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ManagerAdaptor(QObject *object, StandInLogind *logind)
        : QDBusAbstractAdaptor(object)
        , m_logind(logind)
    {
    }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        return m_logind->inhibit(what, who, why, mode);
    }

private:
    StandInLogind *m_logind;
};

} // namespace

StandInLogind::StandInLogind()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    // m_object owns the adaptor, and exporting that object's adaptors is what puts Inhibit on the
    // bus.
    new ManagerAdaptor(&m_object, this);
}

StandInLogind::~StandInLogind()
{
    m_bus.unregisterObject(path);
    m_bus.unregisterService(service);
    QDBusConnection::disconnectFromBus(connectionName);
    for (const Inhibitor &inhibitor : std::as_const(m_inhibitors))
        ::close(inhibitor.readEnd);
}

bool StandInLogind::start()
{
    // The object is registered before the name, so a client that sees the service appear finds the
    // object there.
    return m_bus.isConnected() && m_bus.registerObject(path, &m_object, QDBusConnection::ExportAdaptors)
        && m_bus.registerService(service);
}

QDBusConnection StandInLogind::clientBus()
{
    return QDBusConnection::sessionBus();
}

QDBusUnixFileDescriptor StandInLogind::inhibit(const QString &what, const QString &who, const QString &why,
                                               const QString &mode)
{
    int ends[2];
    // Close-on-exec matters: a write end inherited by a child program would keep the inhibitor
    // held after its caller let go.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    m_inhibitors.append({what, who, why, mode, ends[0]});
    // The reply carries a copy of the write end; ours closes now, so the caller's is the last.
    QDBusUnixFileDescriptor handed(ends[1]);
    ::close(ends[1]);
    return handed;
}

int StandInLogind::held() const
{
    int count = 0;
    for (const Inhibitor &inhibitor : m_inhibitors) {
        pollfd watch{inhibitor.readEnd, POLLIN, 0};
        // The poll does not wait: 0 means a write end is still open, while a pipe whose last
        // writer is gone reports a hang-up and returns 1.
        if (::poll(&watch, 1, 0) == 0)
            ++count;
    }
    return count;
}

void StandInLogind::prepareForSleep(bool starting)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << starting;
    m_bus.send(signal);
}

} // namespace ostrane::test

#include "StandInLogind.moc"
