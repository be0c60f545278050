#include "TeamBenchCompany.h"
#include "roster/rows/TeamRowsModel.h"
#include "roster/words/TeamScreenWords.h"
#include "team/store/TeamStore.h"
#include "team/words/TeamLookups.h"

#include <QDateTime>
#include <QTest>

using namespace ostrane;

using namespace ostrane::bench;

/// The Team screen's rows when one change record arrives while the company has 500 calls in
/// progress and 2,000 coworkers: the snapshot brought forward, every call row and coworker row
/// worked out again, and the two list models updated in place (only the changed rows announce).
class BenchTeamScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void deltaToRows();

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
    TeamRowsModel calls;
    TeamRowsModel people;
    const auto draw = [&](const std::optional<ActiveCalls> &snapshot) {
        calls.setRows(TeamScreenWords::callRows(TeamScreenWords::callsInProgress(snapshot, true), context));
        people.setRows(TeamScreenWords::peopleRows(sorted, TeamLookups::personStatuses(sorted, snapshot, false),
                                                   TeamWords::PeopleFilter::all, context));
    };
    draw(m_snapshot);
    QBENCHMARK {
        // Each round starts from the snapshot's rows, so every round applies the same change.
        draw(m_snapshot);
        draw(TeamStore::applyDeltas(m_snapshot, {m_record}));
    }
    QCOMPARE(calls.count(), TeamCompany::kCalls);
    QCOMPARE(people.count(), TeamCompany::kPeople);
}

QTEST_MAIN(BenchTeamScreen)
#include "bench_TeamScreen.moc"
