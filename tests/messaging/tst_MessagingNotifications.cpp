#include "MessagingStand.h"
#include "messaging/words/NewTextNotice.h"
#include "platform/notifications/Notifier.h"
#include "support/QuietPeriod.h"
#include "support/TestRegistry.h"
#include "support/platform/NotificationServer.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

/// A new inbound text found by a refresh reaches a stand-in desktop notification service on
/// the run's private session bus, titled with the thread's names and its last text.
class TestMessagingNotifications : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aNewInboundTextIsNotified()
    {
        MessagingStand stand;
        NotificationServer service;
        QVERIFY(service.registered());
        Notifier notifier(QDBusConnection::sessionBus(), service.service());
        stand.store->setOnNewText(
            [&notifier](const ThreadSummary &summary) { notifier.notifyText(newTextNotice(summary)); });
        stand.store->start(stand.fixture.session.get());
        QTRY_VERIFY(stand.store->primed());
        QTRY_COMPARE(stand.clock->pendingCount(), 1);
        // A notice would cross the bus in two trips (capabilities, then the post); none to wait on.
        quietPeriod(50);
        QCOMPARE(service.posted().size(), 0); // what was unread before the start is no news

        QJsonObject later = summaryJson(u"T1"_qs, u"2030-01-01T11:05:00Z"_qs);
        later.insert(u"participant_names"_qs,
                     QJsonArray{QJsonObject{{u"number"_qs, u"+14805550123"_qs}, {u"custom"_qs, u"Ana <Ruiz>"_qs}}});
        stand.unreadPage = pageJson({later});
        stand.clock->advance(MessagingStore::kHiddenPollSeconds);
        QTRY_COMPARE(service.posted().size(), 1);
        const NotificationServer::Posted &posted = service.posted().constFirst();
        QCOMPARE(posted.summary, u"Ana <Ruiz>"_qs);
        QCOMPARE(posted.body, u"Are you open today?"_qs);
    }
};

OSTRANE_TEST_MAIN(TestMessagingNotifications)
#include "tst_MessagingNotifications.moc"
