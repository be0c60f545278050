#include "TeamBenchCompany.h"
#include "team/store/TeamStore.h"
#include "team/words/TeamLookups.h"

#include <QDateTime>
#include <QTest>

using namespace ostrane;

using namespace ostrane::bench;

/// One realtime change record arriving while the company has 500 calls in progress and 2,000
/// coworkers: the snapshot brought forward, then every coworker's status as the Team screen
/// computes it while drawing.
class BenchTeamDelta : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void applyDelta();
    void applyDeltaAndStatuses();

private:
    ActiveCalls m_snapshot;
    CallsChanged m_record;
    QList<DirectoryEntry> m_people;
};

void BenchTeamDelta::initTestCase()
{
    m_snapshot = TeamCompany::snapshot();
    m_record = TeamCompany::record(m_snapshot);
    m_people = TeamCompany::people();
}

void BenchTeamDelta::applyDelta()
{
    std::optional<ActiveCalls> brought;
    QBENCHMARK {
        brought = TeamStore::applyDeltas(m_snapshot, {m_record});
    }
    QVERIFY(brought && brought->version == 42 && brought->calls && brought->calls->size() == TeamCompany::kCalls);
}

void BenchTeamDelta::applyDeltaAndStatuses()
{
    qsizetype free = 0;
    QBENCHMARK {
        const std::optional<ActiveCalls> brought = TeamStore::applyDeltas(m_snapshot, {m_record});
        free = 0;
        for (const auto &status : TeamLookups::personStatuses(m_people, brought, false))
            free += status && status->kind == PersonStatus::Kind::free;
    }
    QVERIFY(free > 0);
}

QTEST_MAIN(BenchTeamDelta)
#include "bench_TeamDelta.moc"
