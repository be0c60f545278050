#include "calls/CallJsonRecords.h"
#include "people/recent/RecentCallsState.h"
#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

/// A person's recent calls against the stand-in history: nothing before the block appears, the
/// newest five with their titles read as lists, and a load that a newer person replaced dropped.
class TestRecentCallsState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsWhenShownAndKeepsTheNewestPerson();
};

void TestRecentCallsState::loadsWhenShownAndKeepsTheNewestPerson()
{
    SessionFixture fixture(true);
    fixture.signIn(u"tok"_qs);
    // The first person's answer comes late; the second person's at once.
    QJsonArray slow;
    for (int i = 0; i < 7; ++i)
        slow.append(callJson(u"a%1"_qs.arg(i), u"+14805550123"_qs, i));
    const QJsonArray quick{callJson(u"b1"_qs, u"+16025550100"_qs, 3, 130)};
    fixture.server.route("GET", u"call-history"_qs, [slow, quick](const RecordedRequest &request) -> StubResponse {
        if (request.query.contains(u"q=4805550123"))
            return pageJson(slow, 1, int(slow.size()), 1).withDelay(400);
        return pageJson(quick, 1, 1, 1);
    });

    RecentCallsState recent;
    QAbstractItemModelTester tester(&recent, QAbstractItemModelTester::FailureReportingMode::QtTest);
    recent.setSession(fixture.session.get());
    recent.setNumbers({u"+1 (480) 555-0123"_qs});
    QVERIFY(requestsSettled());
    QVERIFY(fixture.server.requestsTo("GET", u"call-history"_qs).isEmpty()); // not shown yet

    recent.appear();
    QCOMPARE(recent.note(), u"Loading…"_qs);
    QTRY_COMPARE(fixture.server.requestsTo("GET", u"call-history"_qs).size(), 1);
    recent.setNumbers({u"602.555.0100"_qs});
    QTRY_COMPARE(recent.count(), 1);
    QCOMPARE(recent.index(0).data(RecentCallsState::TitleRole).toString(), u"Incoming call, 2:10"_qs);
    QVERIFY(requestsSettled()); // the first person's late answer changes nothing
    QCOMPARE(recent.count(), 1);
    QCOMPARE(recent.note(), QString());

    recent.setNumbers({u"+14805550123"_qs});
    QTRY_COMPARE(recent.count(), int(RecentCallsState::kLimit));
    QCOMPARE(recent.rows().constFirst().id, u"call-a6"_qs); // newest first
}

OSTRANE_TEST_MAIN(TestRecentCallsState)
#include "tst_RecentCallsState.moc"
