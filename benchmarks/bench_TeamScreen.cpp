#include "TeamBenchCompany.h"
#include "roster/rows/TeamRowsModel.h"
#include "roster/words/TeamLiveRows.h"
#include "roster/words/TeamScreenWords.h"
#include "team/store/TeamStore.h"
#include "team/words/TeamLookups.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;

using namespace ostrane::bench;

/// The Team screen's rows when one change record arrives while the company has 500 calls in
/// progress and 2,000 coworkers: the snapshot brought forward, the rows of the touched calls and
/// of the people on them worked out again, and the two list models updated in place (only the
/// changed rows announce).
class BenchTeamScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void deltaToRows();
    void tickToRows();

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

void BenchTeamScreen::tickToRows()
{
    // The once-a-second redraw: only what counts time is worded again (the calls' lines, the
    // statuses of the people on a call), and only those rows announce a change.
    QDateTime now = QDateTime::fromString(QStringLiteral("2030-01-01T12:00:00Z"), Qt::ISODate);
    const QList<DirectoryEntry> sorted = TeamScreenWords::sortedPeople(m_people);
    TeamLiveRows live;
    TeamRowsModel calls;
    TeamRowsModel people;
    const auto tick = [&] {
        now = now.addSecs(1);
        live.update({m_snapshot, true, false, sorted, TeamWords::PeopleFilter::all,
                     TeamScreenWords::Context{now, std::nullopt, true, QStringLiteral("1000"), true}},
                    QSet<QString>());
        calls.setRows(live.callRows());
        people.setRows(live.peopleRows());
    };
    tick();
    QSignalSpy changed(&calls, &QAbstractItemModel::dataChanged);
    qsizetype retimed = 0;
    int rounds = 0;
    QBENCHMARK {
        tick();
        retimed += live.retimedRows();
        ++rounds;
    }
    QCOMPARE(people.count(), TeamCompany::kPeople);
    // Every tick moved the elapsed times on, and the call rows told the view.
    QVERIFY(rounds > 0);
    QVERIFY(retimed >= rounds);
    QVERIFY(!changed.isEmpty());
}

QTEST_MAIN(BenchTeamScreen)
#include "bench_TeamScreen.moc"
