/*
 * Runs PowerState against a power profiles daemon played by the test on its own session bus
 * connection. PowerProfilesDaemon publishes an adaptor with two string properties; set() changes
 * one and announces it, and PowerState has to turn that into low-power mode and a thermal level.
 * The daemon must be started before PowerState is built, because the first check expects its
 * starting values to arrive. A second test gives PowerState a connection that was never opened and
 * expects no low-power mode and an unknown level.
 */
#include "platform/power/PowerState.h"
#include "support/TestRegistry.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;

namespace {

const QString daemonService = QStringLiteral("net.hadess.PowerProfiles");
const QString daemonPath = QStringLiteral("/net/hadess/PowerProfiles");

/// A stand-in of the power profiles daemon (its older bus name), with the two properties read.
class PowerProfilesAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile MEMBER activeProfile)
    Q_PROPERTY(QString PerformanceDegraded MEMBER performanceDegraded)

public:
    explicit PowerProfilesAdaptor(QObject *object)
        : QDBusAbstractAdaptor(object)
    {
    }
    QString activeProfile = QStringLiteral("power-saver");
    QString performanceDegraded;
};

class PowerProfilesDaemon
{
public:
    // A named connection separate from sessionBus(), so PowerState's calls and the signals cross
    // the bus as they would between two processes.
    PowerProfilesDaemon()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("power-profiles")))
        , m_adaptor(new PowerProfilesAdaptor(&m_object))
    {
    }
    ~PowerProfilesDaemon()
    {
        m_bus.unregisterService(daemonService);
        QDBusConnection::disconnectFromBus(QStringLiteral("power-profiles"));
    }
    bool start()
    {
        return m_bus.registerObject(daemonPath, &m_object, QDBusConnection::ExportAdaptors)
            && m_bus.registerService(daemonService);
    }
    void set(const QString &property, const QString &value)
    {
        m_adaptor->setProperty(property.toLatin1().constData(), value);
        // Setting the property through Qt sends nothing on the bus, so the standard change signal
        // is built by hand. Its first argument is the interface name, which here is the same text
        // as the service name.
        QDBusMessage signal = QDBusMessage::createSignal(daemonPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        signal << daemonService << QVariantMap{{property, value}} << QStringList();
        m_bus.send(signal);
    }

private:
    QDBusConnection m_bus;
    // Declared before m_adaptor, whose initializer takes its address; as the parent it also
    // deletes the adaptor.
    QObject m_object;
    PowerProfilesAdaptor *m_adaptor;
};

} // namespace

class TestPowerState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheDaemon();
    void nothingWithoutBus();
};

void TestPowerState::followsTheDaemon()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("needs a session bus (scripts/test.sh runs one)");
    PowerProfilesDaemon daemon;
    QVERIFY(daemon.start());

    PowerState state(QDBusConnection::sessionBus());
    QSignalSpy changed(&state, &PowerState::changed);
    // The starting values arrive through the event loop, hence the wait for one change.
    QTRY_COMPARE(changed.count(), 1);
    QVERIFY(state.lowPowerMode());
    QCOMPARE(state.thermalLevel(), 0);

    daemon.set(QStringLiteral("PerformanceDegraded"), QStringLiteral("high-operating-temperature"));
    QTRY_COMPARE(state.thermalLevel(), 2);
    QVERIFY(state.lowPowerMode());
    daemon.set(QStringLiteral("PerformanceDegraded"), QStringLiteral("lap-detected"));
    QTRY_COMPARE(state.thermalLevel(), 1);
    daemon.set(QStringLiteral("ActiveProfile"), QStringLiteral("balanced"));
    QTRY_VERIFY(!state.lowPowerMode());
    // The profile update carried one property, so the level from "lap-detected" must survive it.
    QCOMPARE(state.thermalLevel(), 1);
}

void TestPowerState::nothingWithoutBus()
{
    PowerState state(QDBusConnection(QStringLiteral("not connected")));
    QVERIFY(!state.lowPowerMode());
    QCOMPARE(state.thermalLevel(), std::nullopt);
}

OSTRANE_TEST_MAIN(TestPowerState)
#include "tst_PowerState.moc"
