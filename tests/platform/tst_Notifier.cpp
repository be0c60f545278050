#include "platform/notifications/Notifier.h"
#include "support/Await.h"
#include "support/QuietPeriod.h"
#include "support/TestRegistry.h"
#include "support/platform/NotificationServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

using namespace ostrane;
using test::NotificationServer;

namespace {

TextNotice notice(const QString &lastInboundAt = u"2026-12-16T10:00:00Z"_qs)
{
    return {u"T1"_qs, u"Ana Ruiz, (555) 010-2222"_qs, u"<b>Lunch</b> at 1 & bring \"it\""_qs, lastInboundAt};
}

} // namespace

/// Whether notifications can show, on the run's private session bus: off while no notification
/// service is there, on once one owns its name; a fake notifier is always on. New texts as
/// they reach a stand-in notification service, and its clicks coming back.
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

    void postsTheTextToTheService_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        QTest::newRow("markup escaped") << QStringList{u"body"_qs, u"body-markup"_qs, u"actions"_qs}
                                        << u"&lt;b&gt;Lunch&lt;/b&gt; at 1 &amp; bring &quot;it&quot;"_qs;
        QTest::newRow("plain service") << QStringList{u"body"_qs, u"actions"_qs} << notice().body;
    }

    void postsTheTextToTheService()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        NotificationServer server(capabilities);
        QVERIFY(server.registered());
        Notifier notifier(QDBusConnection::sessionBus(), server.service());
        notifier.notifyText(notice());
        QTRY_COMPARE(server.posted().size(), 1);
        const NotificationServer::Posted &posted = server.posted().constFirst();
        QCOMPARE(posted.summary, notice().title);
        QCOMPARE(posted.body, body);
        QCOMPARE(posted.actions, (QStringList{u"default"_qs, u"Open"_qs}));
        QCOMPARE(posted.replacesId, 0U);
        QCOMPARE(posted.timeout, -1);
        QCOMPARE(posted.hints.value(u"category"_qs).toString(), u"im.received"_qs);
    }

    void oneNotificationPerInboundTime()
    {
        QCOMPARE(notice().identifier(), u"text-T1-2026-12-16T10:00:00Z"_qs);
        QCOMPARE(notice(QString()).identifier(), u"text-T1-"_qs);

        NotificationServer server;
        Notifier notifier(QDBusConnection::sessionBus(), server.service());
        // Both before the service has answered the first.
        notifier.notifyText(notice());
        notifier.notifyText(notice());
        QTRY_COMPARE(server.posted().size(), 2);
        QCOMPARE(server.onScreen().size(), 1);
        QCOMPARE(server.posted().at(1).replacesId, server.posted().at(0).id);

        notifier.notifyText(notice(u"2026-12-16T10:05:00Z"_qs));
        QTRY_COMPARE(server.posted().size(), 3);
        QCOMPARE(server.posted().at(2).replacesId, 0U);
        QCOMPARE(server.onScreen().size(), 2);

        // Once the person has closed it, the same identifier makes a new notification.
        server.close(server.posted().at(0).id);
        // The closing comes as a signal on the bus, which the notifier answers with nothing to wait on.
        test::quietPeriod(100);
        notifier.notifyText(notice());
        QTRY_COMPARE(server.posted().size(), 4);
        QCOMPARE(server.posted().at(3).replacesId, 0U);
    }

    void aClickOpensTheThread()
    {
        NotificationServer server;
        NotificationServer stranger;
        Notifier notifier(QDBusConnection::sessionBus(), server.service());
        QStringList opened;
        notifier.setOnOpenThread([&opened](const QString &thread) { opened.append(thread); });
        notifier.notifyText(notice());
        QTRY_COMPARE(server.posted().size(), 1);
        const uint id = server.posted().constFirst().id;

        // Another program on the bus sending the same signal is not the notification service.
        stranger.invoke(id);
        server.invoke(id + 1);
        // A signal from another sender, or for another number: the bus tells nobody it was ignored.
        test::quietPeriod(200);
        QVERIFY(opened.isEmpty());

        server.invoke(id);
        QTRY_COMPARE(opened, QStringList{u"T1"_qs});
    }

    void aFakeNotifierPostsNothing()
    {
        NotificationServer server;
        Notifier notifier(QDBusConnection::sessionBus(), server.service());
        notifier.setFake(true);
        notifier.notifyText(notice());
        // A post would ask the service its capabilities first: two trips on the bus, none to see.
        test::quietPeriod(200);
        QVERIFY(server.posted().isEmpty());
    }
};

OSTRANE_TEST_MAIN(TestNotifier)
#include "tst_Notifier.moc"
