#include "roster/rows/TeamRowsModel.h"
#include "roster/words/TeamScreenWords.h"
#include "team/store/TeamStore.h"
#include "team/words/TeamLookups.h"

#include <QDateTime>
#include <QTest>

using namespace ostrane;

namespace {

constexpr int kScreenPeople = 2000;
constexpr int kScreenCalls = 500;

ActiveCalls::Call screenBenchCall(int n, const QDateTime &start)
{
    ActiveCalls::Call call;
    call.id = QStringLiteral("call-%1").arg(n);
    call.direction = n % 2 ? QStringLiteral("inbound") : QStringLiteral("outbound");
    call.state = n % 7 ? QStringLiteral("active") : QStringLiteral("on_hold");
    call.started_at = start.addSecs(n).toString(Qt::ISODate);
    call.caller = ActiveCalls::Caller{QStringLiteral("CALLER %1").arg(n), QStringLiteral("+1555010%1").arg(n), false};
    call.dialed = QStringLiteral("555%1").arg(n, 4, 10, QLatin1Char('0'));
    for (int leg = 0; leg < 2; ++leg) {
        ActiveCalls::Person person;
        person.leg = call.id + QStringLiteral("-%1").arg(leg);
        person.extension = QString::number(1000 + (n * 2 + leg) % kScreenPeople);
        person.name = QStringLiteral("Person %1").arg(person.extension.value());
        person.state = QStringLiteral("answered");
        person.listen = true;
        call.people.append(person);
    }
    return call;
}

} // namespace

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
    const QDateTime start = QDateTime::fromString(QStringLiteral("2030-01-01T08:00:00Z"), Qt::ISODate);
    QList<ActiveCalls::Call> calls;
    QStringList onACall;
    for (int n = 0; n < kScreenCalls; ++n) {
        calls.append(screenBenchCall(n, start));
        for (const auto &leg : calls.last().people)
            onACall.append(*leg.extension);
    }
    m_snapshot = ActiveCalls{true, QStringLiteral("2030-01-01T12:00:00Z"), calls, onACall, 41};
    m_record = CallsChanged{
        41,
        42,
        std::nullopt,
        true,
        QList<ActiveCalls::Call>{screenBenchCall(7, start.addSecs(3)), screenBenchCall(kScreenCalls, start)},
        QStringList{QStringLiteral("call-100")},
        onACall};
    for (int n = 0; n < kScreenPeople; ++n)
        m_people.append(DirectoryEntry{QStringLiteral("p%1").arg(n), QString::number(1000 + n),
                                       QStringLiteral("Person %1").arg(n), false, n % 50 == 0});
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
    QCOMPARE(calls.count(), kScreenCalls);
    QCOMPARE(people.count(), kScreenPeople);
}

QTEST_MAIN(BenchTeamScreen)
#include "bench_TeamScreen.moc"
