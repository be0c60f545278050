#include "team/store/TeamStore.h"
#include "team/words/TeamLookups.h"

#include <QDateTime>
#include <QTest>

using namespace ostrane;

namespace {

constexpr int kPeople = 2000;
constexpr int kCalls = 500;

ActiveCalls::Call benchCall(int n, const QDateTime &start)
{
    ActiveCalls::Call call;
    call.id = QStringLiteral("call-%1").arg(n);
    call.direction = n % 2 ? QStringLiteral("inbound") : QStringLiteral("outbound");
    call.state = QStringLiteral("active");
    call.started_at = start.addSecs(n).toString(Qt::ISODate);
    call.caller = ActiveCalls::Caller{QStringLiteral("CALLER %1").arg(n), QStringLiteral("+1555010%1").arg(n), false};
    call.dialed = QStringLiteral("555%1").arg(n, 4, 10, QLatin1Char('0'));
    for (int leg = 0; leg < 2; ++leg) {
        ActiveCalls::Person person;
        person.leg = call.id + QStringLiteral("-%1").arg(leg);
        person.extension = QString::number(1000 + (n * 2 + leg) % kPeople);
        person.name = QStringLiteral("Person %1").arg(person.extension.value());
        person.state = QStringLiteral("answered");
        person.listen = true;
        call.people.append(person);
    }
    return call;
}

} // namespace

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
    const QDateTime start = QDateTime::fromString(QStringLiteral("2030-01-01T08:00:00Z"), Qt::ISODate);
    QList<ActiveCalls::Call> calls;
    QStringList onACall;
    for (int n = 0; n < kCalls; ++n) {
        calls.append(benchCall(n, start));
        for (const auto &leg : calls.last().people)
            onACall.append(*leg.extension);
    }
    m_snapshot = ActiveCalls{true, QStringLiteral("2030-01-01T12:00:00Z"), calls, onACall, 41};
    // Two calls change, one ends, one begins.
    m_record = CallsChanged{41,
                            42,
                            std::nullopt,
                            true,
                            QList<ActiveCalls::Call>{benchCall(7, start.addSecs(3)), benchCall(kCalls, start)},
                            QStringList{QStringLiteral("call-100")},
                            onACall};
    for (int n = 0; n < kPeople; ++n)
        m_people.append(DirectoryEntry{QStringLiteral("p%1").arg(n), QString::number(1000 + n),
                                       QStringLiteral("Person %1").arg(n), false, n % 50 == 0});
}

void BenchTeamDelta::applyDelta()
{
    std::optional<ActiveCalls> brought;
    QBENCHMARK {
        brought = TeamStore::applyDeltas(m_snapshot, {m_record});
    }
    QVERIFY(brought && brought->version == 42 && brought->calls->size() == kCalls);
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
