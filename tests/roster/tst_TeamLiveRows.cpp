/*
 * Tests that call and people rows kept current by small change records equal rows built from
 * scratch, and that little is rebuilt on the way. A fixed company is loaded into a store at
 * version 10, a record to version 11 is fed in as JSON, and the calls the store reports as touched
 * steer the row update. The rows then go through list models, with a model tester watching their
 * signals. Two further tests cover updates without a record, such as a clock tick, and the roles
 * that a changed row announces.
 */
#include "foundation/json/JsonCodec.h"
#include "roster/rows/TeamRowsModel.h"
#include "roster/words/TeamLiveRows.h"
#include "team/store/TeamStore.h"
#include "team/words/TeamLookups.h"

#include "support/TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace ostrane;

namespace {

// Calls start in the hour before this moment: one begun at minute 1 has lasted 59:00 here.
const QDateTime kLiveNow = QDateTime(QDate(2030, 1, 1), QTime(12, 0, 0), Qt::UTC);

ActiveCalls::Person liveLeg(const QString &extension, const QString &state = QStringLiteral("answered"))
{
    ActiveCalls::Person person;
    person.leg = QStringLiteral("leg-") + extension;
    person.extension = extension;
    person.name = QStringLiteral("Person ") + extension;
    person.state = state;
    person.listen = true;
    return person;
}

ActiveCalls::Call liveCall(const QString &id, int minute, QList<ActiveCalls::Person> legs)
{
    ActiveCalls::Call call;
    call.id = id;
    call.direction = QStringLiteral("inbound");
    call.state = QStringLiteral("active");
    // The minute is padded to two digits, so 1 gives "2030-01-01T11:01:00Z"; it must lie between 0
    // and 59. It also decides the call's place among the rows, which some of the changes below
    // rely on.
    call.started_at = QStringLiteral("2030-01-01T11:%1:00Z").arg(minute, 2, 10, QLatin1Char('0'));
    call.caller = ActiveCalls::Caller{QStringLiteral("Caller ") + id, QStringLiteral("+15550100"), false};
    call.people = std::move(legs);
    return call;
}

// Lists each extension with an answered leg once, in the order first met. For company() that is
// 201, 202, 203, 204, 206 and 207: the ringing 205 is left out, and the second leg of 201, in call
// d, adds nothing.
QStringList onACall(const QList<ActiveCalls::Call> &calls)
{
    QStringList extensions;
    for (const ActiveCalls::Call &call : calls) {
        for (const ActiveCalls::Person &leg : call.people) {
            if (leg.state != u"ringing" && leg.extension && !extensions.contains(*leg.extension))
                extensions.append(*leg.extension);
        }
    }
    return extensions;
}

/// Six calls among eight coworkers: 201 on two calls, 205 ringing, 208 on do-not-disturb.
ActiveCalls company()
{
    const QList<ActiveCalls::Call> calls{
        liveCall(QStringLiteral("a"), 1, {liveLeg(QStringLiteral("201")), liveLeg(QStringLiteral("202"))}),
        liveCall(QStringLiteral("b"), 2, {liveLeg(QStringLiteral("203"))}),
        liveCall(QStringLiteral("c"), 3, {liveLeg(QStringLiteral("205"), QStringLiteral("ringing"))}),
        liveCall(QStringLiteral("d"), 4, {liveLeg(QStringLiteral("201")), liveLeg(QStringLiteral("204"))}),
        liveCall(QStringLiteral("e"), 5, {liveLeg(QStringLiteral("206"))}),
        liveCall(QStringLiteral("f"), 6, {liveLeg(QStringLiteral("207"))}),
    };
    // The list of extensions is worked out from the calls so that the two agree. The 10 is the
    // version that record() starts from.
    return ActiveCalls{true, QStringLiteral("2030-01-01T12:00:00Z"), calls, onACall(calls), 10};
}

QList<DirectoryEntry> coworkers()
{
    QList<DirectoryEntry> people;
    for (int n = 201; n <= 208; ++n)
        people.append(DirectoryEntry{QStringLiteral("p%1").arg(n), QString::number(n),
                                     QStringLiteral("Person %1").arg(n), n == 208, std::nullopt});
    return people;
}

/// One change record on company(): from version 10 to 11.
using Change = std::function<void(CallsChanged &)>;

CallsChanged record(const ActiveCalls &before, const Change &change)
{
    // The lists are present, not null, so a change can edit them through -> at once. `on_a_call`
    // is the full list as it stands after the change and not a difference, so a change that frees
    // a coworker has to take the extension out itself.
    CallsChanged next{10, 11, std::nullopt, true, QList<ActiveCalls::Call>(), QStringList(), before.on_a_call};
    change(next);
    return next;
}

} // namespace

/// The Team screen's call and people rows brought forward by one change record: only the rows
/// the record can touch are worked out again, and the outcome equals a full rebuild.
class TestTeamLiveRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changeRecordEqualsFullRebuild_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<TeamWords::PeopleFilter>("filter");
        // The most rows the update may build, call rows and people rows added together.
        QTest::addColumn<qsizetype>("mostBuilt");
        const auto all = TeamWords::PeopleFilter::all;
        // Makes a change that lists one call as changed and leaves `on_a_call` alone; a row that
        // alters who is on a call edits that list itself.
        const auto changedCall = [](const QString &id, int minute, QList<ActiveCalls::Person> legs) {
            return [id, minute, legs = std::move(legs)](CallsChanged &r) {
                r.changed->append(liveCall(id, minute, legs));
            };
        };
        // Two rows: call b and its coworker 203.
        QTest::newRow("a call goes on hold") << Change([](CallsChanged &r) {
            ActiveCalls::Call held = liveCall(QStringLiteral("b"), 2, {liveLeg(QStringLiteral("203"))});
            held.state = QStringLiteral("on_hold");
            r.changed->append(held);
        }) << all << qsizetype(2);
        // The row of call e is just taken out, so the one row to build is that of coworker 206.
        QTest::newRow("a call ends: its coworker is free") << Change([](CallsChanged &r) {
            r.removed->append(QStringLiteral("e"));
            r.on_a_call->removeAll(QStringLiteral("206"));
        }) << all << qsizetype(1);
        // Call e now closes the group, yet the bound stays at 1, for coworker 207: moving the end
        // mark must not count as building a row.
        QTest::newRow("the last call ends: the row before ends the group") << Change([](CallsChanged &r) {
            r.removed->append(QStringLiteral("f"));
            r.on_a_call->removeAll(QStringLiteral("207"));
        }) << all << qsizetype(1);
        // Minute 0 puts the new call ahead of a, so its row goes in at the top and the others move
        // down without being built again.
        QTest::newRow("a call begins first for a free coworker") << Change([&](CallsChanged &r) {
            changedCall(QStringLiteral("g"), 0, {liveLeg(QStringLiteral("208"))})(r);
            r.on_a_call->append(QStringLiteral("208"));
        }) << all << qsizetype(2);
        // While it was ringing, call c had no row. It gets one now, and coworker 205 is the second
        // row built.
        QTest::newRow("a ringing leg answers") << Change([](CallsChanged &r) {
            r.changed->append(liveCall(QStringLiteral("c"), 3, {liveLeg(QStringLiteral("205"))}));
            r.on_a_call->append(QStringLiteral("205"));
        }) << all << qsizetype(2);
        // Going from minute 1 to minute 7 takes call a from first to last, behind f at minute 6.
        // The three rows are the call and coworkers 201 and 202.
        QTest::newRow("a call moves in the order") << Change(
            changedCall(QStringLiteral("a"), 7, {liveLeg(QStringLiteral("201")), liveLeg(QStringLiteral("202"))}))
                                                   << all << qsizetype(3);
        // Coworker 201 is still on call d, and 202 stays in `on_a_call` with no listed call left.
        // Both of their rows are built again.
        QTest::newRow("the first of two calls ends: the second one counts")
            << Change([](CallsChanged &r) { r.removed->append(QStringLiteral("a")); }) << all << qsizetype(2);
        // Coworker 203, who had the leg before, needs a new row just as 204 does, so the legs from
        // before the change count as well as the new ones.
        QTest::newRow("a leg moves to another coworker")
            << Change(changedCall(QStringLiteral("b"), 2, {liveLeg(QStringLiteral("204"))})) << all << qsizetype(3);
        QTest::newRow("on a call without a listed call")
            << Change([](CallsChanged &r) { r.on_a_call->append(QStringLiteral("208")); }) << all << qsizetype(1);
        // The bound leaves room for two call rows and for coworkers 201 and 204, who are named in
        // the two entries.
        QTest::newRow("the server lists an id twice") << Change([](CallsChanged &r) {
            r.changed->append(liveCall(QStringLiteral("d"), 4, {liveLeg(QStringLiteral("204"))}));
            r.changed->append(liveCall(QStringLiteral("d"), 8, {liveLeg(QStringLiteral("201"))}));
        }) << all << qsizetype(4);
        QTest::newRow("free filter: a coworker leaves a call") << Change([](CallsChanged &r) {
            r.removed->append(QStringLiteral("e"));
            r.on_a_call->removeAll(QStringLiteral("206"));
        }) << TeamWords::PeopleFilter::free << qsizetype(1);
        QTest::newRow("busy filter: a coworker takes a call") << Change([&](CallsChanged &r) {
            changedCall(QStringLiteral("g"), 9, {liveLeg(QStringLiteral("208"))})(r);
            r.on_a_call->append(QStringLiteral("208"));
        }) << TeamWords::PeopleFilter::busy << qsizetype(2);
        // With no lists in the record there are no call rows to build, and the bound of 8 is the
        // eight coworkers, whose rows all depend on the live state.
        QTest::newRow("the state stops being live") << Change([](CallsChanged &r) {
            r.live = false;
            r.changed.reset();
            r.removed.reset();
            r.on_a_call.reset();
        }) << all << qsizetype(8);
    }

    void changeRecordEqualsFullRebuild()
    {
        QFETCH(Change, change);
        QFETCH(TeamWords::PeopleFilter, filter);
        QFETCH(qsizetype, mostBuilt);
        const QList<DirectoryEntry> people = TeamScreenWords::sortedPeople(coworkers());
        const TeamScreenWords::Context context{kLiveNow, std::nullopt, true, QStringLiteral("202"), true};
        TeamStore store;
        store.setCalls(company());
        // Reads the store at each call, so the same lambda gives the state before the record and
        // after it.
        const auto inputs = [&] {
            return TeamLiveRows::Inputs{store.calls(), TeamLookups::statusesKnown(store), store.stale(), people, filter,
                                        context};
        };
        TeamLiveRows live;
        // Without a set of touched calls every row is built, which a first update needs because it
        // has no earlier rows to keep.
        live.update(inputs(), std::nullopt);
        TeamRowsModel calls;
        TeamRowsModel persons;
        // The testers stay attached through both setRows() calls, so the signals for the step from
        // the old rows to the new ones are checked too.
        const QAbstractItemModelTester callsTester(&calls, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QAbstractItemModelTester peopleTester(&persons, QAbstractItemModelTester::FailureReportingMode::QtTest);
        calls.setRows(live.callRows());
        persons.setRows(live.peopleRows());

        const quint64 serial = store.callsSerial();
        // The record takes the way through JSON and the store's own decoding. The serial going up
        // by exactly one shows that the store took it.
        store.receive(json::encodeBytes(record(*store.calls(), change)));
        QCOMPARE(store.callsSerial(), serial + 1);
        live.update(inputs(), store.touchedCalls());
        // Without this bound, an update that rebuilt everything would still pass the comparisons
        // below.
        QVERIFY2(live.builtRows() <= mostBuilt, qPrintable(QString::number(live.builtRows())));
        calls.setRows(live.callRows());
        persons.setRows(live.peopleRows());

        TeamLiveRows full;
        full.update(inputs(), std::nullopt);
        QCOMPARE(live.callRows(), full.callRows());
        QCOMPARE(live.peopleRows(), full.peopleRows());
        QCOMPARE(live.statuses(), full.statuses());
        QCOMPARE(calls.rows(), full.callRows());
        QCOMPARE(persons.rows(), full.peopleRows());
        // And what the words give for the whole company.
        const bool known = TeamLookups::statusesKnown(store);
        // Both sets of rows above come from TeamLiveRows, so a mistake shared by them would not
        // show; the word functions are asked directly as a second reference. When statuses aren't
        // known, the filter gives way to showing everyone.
        QCOMPARE(full.callRows(),
                 TeamScreenWords::callRows(TeamScreenWords::callsInProgress(store.calls(), known), context));
        QCOMPARE(full.peopleRows(),
                 TeamScreenWords::peopleRows(people, TeamLookups::personStatuses(people, store.calls(), false),
                                             known ? filter : TeamWords::PeopleFilter::all, context));
    }

    void anythingElseWorksEveryRowOut()
    {
        const QList<DirectoryEntry> people = TeamScreenWords::sortedPeople(coworkers());
        TeamScreenWords::Context context{kLiveNow, std::nullopt, true, QStringLiteral("202"), true};
        const ActiveCalls calls = company();
        TeamLiveRows live;
        const auto update = [&](const std::optional<QSet<QString>> &touched) {
            live.update({calls, true, false, people, TeamWords::PeopleFilter::all, context}, touched);
        };
        update(std::nullopt);
        const qsizetype everything = live.builtRows();
        QCOMPARE(everything, qsizetype(5 + 8)); // the ringing-only call has no row
        // An empty set says that no call has changed, so nothing is built; std::nullopt says that
        // it isn't known what changed.
        update(QSet<QString>());
        QCOMPARE(live.builtRows(), qsizetype(0));
        // A new second words only the elapsed times again: five call lines and the six people
        // on a call (not the ringing one, not the one on do-not-disturb).
        TeamRowsModel rows;
        const QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.setRows(live.peopleRows());
        // Attached after the first setRows(), so it records just the changes made by the clock
        // tick.
        QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);
        context.now = kLiveNow.addSecs(1);
        update(QSet<QString>());
        QCOMPARE(live.builtRows(), qsizetype(0));
        QCOMPARE(live.retimedRows(), qsizetype(5 + 6));
        // Call a started at 11:01:00 and is the earliest, so it comes first and reads 59:01 at
        // 12:00:01.
        QVERIFY(live.callRows().constFirst().line.endsWith(u"59:01"_qs));
        TeamLiveRows full;
        full.update({calls, true, false, people, TeamWords::PeopleFilter::all, context}, std::nullopt);
        QCOMPARE(live.callRows(), full.callRows());
        QCOMPARE(live.peopleRows(), full.peopleRows());
        rows.setRows(live.peopleRows());
        qsizetype changedRows = 0;
        for (const QList<QVariant> &change : std::as_const(changes)) {
            QCOMPARE(change.at(2).value<QList<int>>(), QList<int>{TeamRowsModel::StatusRole});
            // One signal can cover a range of rows: rows 0 to 2 count as 2 - 0 + 1 = 3. The total
            // is therefore the same whether or not neighbouring rows share a signal.
            changedRows += change.at(1).toModelIndex().row() - change.at(0).toModelIndex().row() + 1;
        }
        QCOMPARE(changedRows, qsizetype(6));
        // Unlike the time, this part of the context isn't handled by wording elapsed times again,
        // so every row is built although no call was touched.
        context.taking = QStringLiteral("w1");
        update(QSet<QString>());
        QCOMPARE(live.builtRows(), everything);
        // Nothing has changed since the last update, but std::nullopt still asks for every row.
        update(std::nullopt);
        QCOMPARE(live.builtRows(), everything);
    }

    // A changed row announces exactly the roles whose data() reads differently, field by field.
    void changedRowsAnnounceTheRolesThatRead()
    {
        TeamRowItem base;
        base.id = QStringLiteral("c1");
        base.title = QStringLiteral("Ann Lee");
        base.line = QStringLiteral("With Bo · 0:01");
        base.listenChoices = {QVariantMap{{QStringLiteral("value"), QStringLiteral("listen:l1")}}};
        // The edits touch one field, several fields at once and, in the last one, none, which must
        // give no signal.
        const QList<std::function<void(TeamRowItem &)>> edits{
            [](TeamRowItem &row) { row.line = QStringLiteral("With Bo · 0:02"); },
            [](TeamRowItem &row) {
                row.status = QStringLiteral("On a call");
                row.statusTone = 3;
            },
            [](TeamRowItem &row) { row.action = TeamRowItem::Action::pickUp; },
            [](TeamRowItem &row) { row.listenChoices = {}; },
            [](TeamRowItem &row) {
                row.last = true;
                row.busyDot = true;
                row.actionEnabled = false;
            },
            [](TeamRowItem &) {},
        };
        for (const auto &edit : edits) {
            TeamRowItem changed = base;
            edit(changed);
            TeamRowsModel before;
            TeamRowsModel after;
            before.setRows({base});
            after.setRows({changed});
            QList<int> differ;
            // The expected roles are read from two separate models and not listed by hand, so a
            // role added later is covered without changing this test.
            for (const int role : before.roleNames().keys()) {
                if (before.index(0).data(role) != after.index(0).data(role))
                    differ.append(role);
            }
            // roleNames() is a hash with no fixed order. Sorting makes the lists comparable, which
            // also requires the model to announce its roles in ascending order.
            std::sort(differ.begin(), differ.end());

            TeamRowsModel rows;
            const QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
            rows.setRows({base});
            QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);
            rows.setRows({changed});
            QCOMPARE(rows.rows(), QList<TeamRowItem>{changed});
            // Several changed roles of the row must arrive in a single signal.
            QCOMPARE(changes.size(), differ.isEmpty() ? 0 : 1);
            if (!differ.isEmpty())
                QCOMPARE(changes.first().at(2).value<QList<int>>(), differ);
        }
    }
};

OSTRANE_TEST_MAIN(TestTeamLiveRows)
#include "tst_TeamLiveRows.moc"
