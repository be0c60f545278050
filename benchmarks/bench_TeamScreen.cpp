#include "TeamBenchCompany.h"
#include "calling/parking/ParkedCall.h"
#include "foundation/json/JsonCodec.h"
#include "roster/TeamViewJson.h"
#include "roster/rows/TeamRowsModel.h"
#include "roster/screen/TeamScreenState.h"
#include "roster/words/TeamLiveRows.h"
#include "roster/words/TeamScreenWords.h"
#include "support/session/SessionFixture.h"
#include "team/hub/MacTenantLive.h"
#include "team/store/TeamStore.h"
#include "team/words/TeamLookups.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <vector>

using namespace ostrane;

using namespace ostrane::bench;
using namespace ostrane::test;

/// The Team screen's rows when one change record arrives while the company has 500 calls in
/// progress and 2,000 coworkers: the snapshot brought forward, the rows of the touched calls and
/// of the people on them worked out again, and the two list models updated in place (only the
/// changed rows announce). And the screen's own once-a-second tick, every group of rows worded
/// again, for a team of 200 (budget 4 ms), of 2,000 and of 20,000 (it grows linearly).
class BenchTeamScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void deltaToRows();
    void screenTick_data();
    void screenTick();

private:
    ActiveCalls m_snapshot;
    CallsChanged m_record;
    QList<DirectoryEntry> m_people;
};

void BenchTeamScreen::initTestCase()
{
    m_snapshot = TeamCompany::snapshot();
    m_record = TeamCompany::record(m_snapshot);
    m_people = TeamCompany::people();
}

void BenchTeamScreen::deltaToRows()
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2030-01-01T12:00:00Z"), Qt::ISODate);
    const TeamScreenWords::Context context{now, std::nullopt, true, QStringLiteral("1000"), true};
    const QList<DirectoryEntry> sorted = TeamScreenWords::sortedPeople(m_people);
    const std::optional<ActiveCalls> applied = TeamStore::applyDeltas(m_snapshot, {m_record});
    const QSet<QString> touched = TeamStore::touchedBy(m_record);
    TeamLiveRows live;
    TeamRowsModel calls;
    TeamRowsModel people;
    const auto draw = [&](const std::optional<ActiveCalls> &snapshot, const std::optional<QSet<QString>> &changed) {
        live.update({snapshot, true, false, sorted, TeamWords::PeopleFilter::all, context}, changed);
        calls.setRows(live.callRows());
        people.setRows(live.peopleRows());
    };
    draw(m_snapshot, std::nullopt);
    QBENCHMARK {
        // Each round goes back to the snapshot's rows (the same calls touched), so every round
        // applies the same change.
        draw(m_snapshot, touched);
        draw(TeamStore::applyDeltas(m_snapshot, {m_record}), touched);
    }
    QCOMPARE(calls.count(), TeamCompany::kCalls);
    QCOMPARE(people.count(), TeamCompany::kPeople);
    QCOMPARE(calls.rows(), TeamScreenWords::callRows(TeamScreenWords::callsInProgress(applied, true), context));
}

void BenchTeamScreen::screenTick_data()
{
    QTest::addColumn<int>("people");
    QTest::addColumn<int>("calls");
    // A tenth of the team on a call; per hundred people, two queues with three callers waiting,
    // three parked calls, five callback requests and five ring groups.
    QTest::newRow("a team of 200") << 200 << 20;
    QTest::newRow("a team of 2,000") << TeamCompany::kPeople << 200;
    QTest::newRow("a team of 20,000") << 20000 << 2000;
}

void BenchTeamScreen::screenTick()
{
    // TeamScreenState's once-a-second tick on a screen with every group of rows filled: the
    // waiting callers, parked calls, callback requests, queues, calls in progress, people and
    // ring groups worded again for the moment, only the changed rows announced.
    QFETCH(int, people);
    QFETCH(int, calls);
    const int hundreds = people / 100;
    const QDateTime now = QDateTime::fromString(QStringLiteral("2030-01-01T12:00:00Z"), Qt::ISODate);
    const auto ago = [&now](int seconds) { return now.addSecs(-seconds).toString(Qt::ISODate); };

    SessionFixture fixture(true);
    StubApiServer &server = fixture.server;
    QJsonArray queues;
    for (int q = 0; q < 2 * hundreds; ++q) {
        QJsonObject queue = TeamViewJson::waitingQueue(ago(40 + q));
        queue.insert(u"id"_qs, u"q%1"_qs.arg(q));
        QJsonArray waiting;
        for (int w = 0; w < 3; ++w) {
            QJsonObject caller = queue.value(u"waiting"_qs).toArray().first().toObject();
            caller.insert(u"call"_qs, u"w%1-%2"_qs.arg(q).arg(w));
            caller.insert(u"since"_qs, ago(40 + q + w));
            waiting.append(caller);
        }
        queue.insert(u"waiting"_qs, waiting);
        queues.append(queue);
    }
    server.route("GET", u"tenants/t1/live-queues"_qs,
                 StubResponse::data(QJsonObject{{u"live"_qs, true}, {u"queues"_qs, queues}}));
    QJsonObject callbacks = TeamViewJson::callbacks(ago(245));
    QJsonObject list = callbacks.value(u"lists"_qs).toArray().first().toObject();
    QJsonArray requests;
    for (int r = 0; r < 5 * hundreds; ++r) {
        QJsonObject request = list.value(u"requests"_qs).toArray().first().toObject();
        request.insert(u"id"_qs, u"cb-%1"_qs.arg(r));
        request.insert(u"waiting_since"_qs, ago(245 + r));
        requests.append(request);
    }
    list.insert(u"requests"_qs, requests);
    callbacks.insert(u"lists"_qs, QJsonArray{list});
    server.route("GET", u"tenants/t1/callback-requests"_qs, StubResponse::data(callbacks));
    QJsonArray groups;
    // Each group's two members anywhere in the team, as in a company's groups.
    for (int g = 0; g < 5 * hundreds; ++g)
        groups.append(
            TeamViewJson::ringGroup(u"g%1"_qs.arg(g), u"Group %1"_qs.arg(g), QString::number(500 + g),
                                    {u"p%1"_qs.arg(g * 37 % people), u"p%1"_qs.arg((g * 37 + people / 2) % people)}));
    server.route("GET", u"tenants/t1/ring-groups"_qs, StubResponse::data(groups));
    QJsonObject user = SessionFixture::user();
    user.insert(u"role"_qs, u"admin"_qs);
    fixture.signIn(u"tok"_qs, user);

    MacTenantLive live;
    live.team()->setPeople(TeamCompany::people(people));
    live.team()->setCalls(TeamCompany::snapshot(calls, people));
    await(live.queues()->refresh(fixture.session.get()));
    QList<ParkedCall> parked;
    for (int p = 0; p < 3 * hundreds; ++p)
        parked << json::decodeBytes<ParkedCall>(
            QJsonDocument(TeamViewJson::parked(p + 1, u"Gil Moss"_qs, ago(95 + p))).toJson());
    live.parked()->setRows(parked);

    TeamScreenState screen;
    screen.setNow(now);
    screen.setSession(fixture.session.get());
    screen.setLive(&live);
    screen.start();
    QTRY_COMPARE(screen.callbacks()->rowCount() > 0 && screen.ringGroups()->rowCount() == 5 * hundreds, true);
    QCOMPARE(screen.waiting()->rowCount(), 6 * hundreds);
    QCOMPARE(screen.parked()->rowCount(), 3 * hundreds);
    QCOMPARE(screen.calls()->rowCount(), calls);
    QCOMPARE(screen.people()->rowCount(), people);
    QCOMPARE(screen.ringGroups()->rows().constFirst().under, u"Person 0, Person %1"_qs.arg(people / 2));

    // Each group whose words count time told the view at every tick.
    std::vector<std::pair<const char *, std::unique_ptr<QSignalSpy>>> timed;
    for (const auto &[name, model] : {std::pair{"waiting", screen.waiting()}, std::pair{"parked", screen.parked()},
                                      std::pair{"queues", screen.queues()}, std::pair{"calls", screen.calls()}})
        timed.emplace_back(name, std::make_unique<QSignalSpy>(model, &QAbstractItemModel::dataChanged));
    QList<double> times;
    for (int tick = 1; tick <= 30; ++tick) {
        QElapsedTimer timer;
        timer.start();
        screen.setNow(now.addSecs(tick));
        times << double(timer.nsecsElapsed()) / 1e6;
        for (auto &[name, changed] : timed) {
            QVERIFY2(!changed->isEmpty(), name);
            changed->clear();
        }
    }
    screen.stop();
    std::sort(times.begin(), times.end());
    std::printf("RESULT : BenchTeamScreen::screenTick(): %.2f ms a tick for %d people and %d calls, median of %lld "
                "(budget 4 ms for 200)\n",
                times.at(times.size() / 2), people, calls, qlonglong(times.size()));
    std::fflush(stdout);
}

QTEST_MAIN(BenchTeamScreen)
#include "bench_TeamScreen.moc"
