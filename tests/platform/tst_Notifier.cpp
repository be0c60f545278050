#include "platform/notifications/Notifier.h"
#include "support/Await.h"
#include "support/TestRegistry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

using namespace ostrane;

/// Whether notifications can show, on the run's private session bus: off while no notification
/// service is there, on once one owns its name; a fake notifier is always on.
class TestNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheNotificationService()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        if (bus.interface()->activatableServiceNames().value().contains(Notifier::serviceName()))
            QSKIP("this bus can start a notification service");
        Notifier notifier(bus);
        QCOMPARE(test::await(notifier.authorizationStatus()), Notifier::Authorization::denied);

        QVERIFY(bus.registerService(Notifier::serviceName()));
        QCOMPARE(test::await(notifier.authorizationStatus()), Notifier::Authorization::authorized);
        QVERIFY(bus.unregisterService(Notifier::serviceName()));
        QCOMPARE(test::await(notifier.authorizationStatus()), Notifier::Authorization::denied);
    }

    void fakeAndBusless()
    {
        Notifier fake(QDBusConnection(QStringLiteral("no-such-connection")));
        QCOMPARE(test::await(fake.authorizationStatus()), Notifier::Authorization::denied);
        fake.setFake(true);
        QCOMPARE(test::await(fake.authorizationStatus()), Notifier::Authorization::authorized);
    }
};

OSTRANE_TEST_MAIN(TestNotifier)
#include "tst_Notifier.moc"
