/*
 * Checks that the call card's list model follows the coordinator's calls with small in-place
 * changes and not by being rebuilt. One test feeds a call list, then a muted, a swapped and an
 * empty one, and watches the model's signals and a persistent index between the steps.
 */
#include "ListedCalls.h"
#include "coordinator/MacCallCoordinator.h"
#include "phone/card/CallCardState.h"
#include "support/TestRegistry.h"
#include "support/coordinator/CoordinatorFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

/// The floating call card's rows as a list model over a real coordinator.
class TestCallCardState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsFollowTheCallsInPlace();
};

void TestCallCardState::rowsFollowTheCallsInPlace()
{
    CoordinatorFixture calls(true);
    QDateTime now = QDateTime::currentDateTimeUtc();
    CallCardState card;
    CallCardRowsModel &rows = *card.rows();
    // Attached before any row exists, so it checks the model's signals and indexes through every
    // later change and fails the test on a breach.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&rows, &QAbstractItemModel::modelAboutToBeReset);
    // The clock is replaced before the coordinator is set, so the first rows already count from
    // the test's own now: 65 seconds reads as 1:05.
    card.setClock([&now] { return now; });
    card.setCoordinator(calls.coordinator.get());

    // The coordinator lists Bo's call first, yet the held call must come out as row 0, above the
    // one being talked on.
    calls.coordinator->setCalls({listedCall(QStringLiteral("c1"), QStringLiteral("Bo Chen"), now, 65),
                                 listedCall(QStringLiteral("h1"), QStringLiteral("Ana Lima"), now, 100, 5)});
    const auto row = [&rows](int at, CallCardRowsModel::Roles role) { return rows.data(rows.index(at), role); };
    QCOMPARE(rows.rowCount(), 2);
    QCOMPARE(row(0, CallCardRowsModel::CallIdRole).toString(), QStringLiteral("h1"));
    QCOMPARE(row(0, CallCardRowsModel::HeldRole).toBool(), true);
    QCOMPARE(row(0, CallCardRowsModel::SwapTitleRole).toString(), QStringLiteral("Swap"));
    QCOMPARE(row(1, CallCardRowsModel::TitleRole).toString(), QStringLiteral("Bo Chen"));
    QCOMPARE(row(1, CallCardRowsModel::StatusRole).toString(), QStringLiteral("1:05"));
    // Follows its row through moves but turns invalid on a reset or removal, so it shows later
    // that Bo's row was kept.
    const QPersistentModelIndex bo = rows.index(1);

    // Muting changes the shown call's row alone.
    QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);
    CallList::Entries muted = calls.coordinator->calls();
    muted[0].muted = true;
    calls.coordinator->setCalls(muted);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toModelIndex(), QModelIndex(bo));
    QVERIFY(changes.at(0).at(2).value<QList<int>>().contains(CallCardRowsModel::MutedRole));
    QCOMPARE(row(1, CallCardRowsModel::MutedRole).toBool(), true);

    // Swapped: Bo's call is held and Ana's shown, so the two rows trade places.
    calls.coordinator->setCalls({listedCall(QStringLiteral("c1"), QStringLiteral("Bo Chen"), now, 65, 0),
                                 listedCall(QStringLiteral("h1"), QStringLiteral("Ana Lima"), now, 100)});
    QCOMPARE(rows.rowCount(), 2);
    QVERIFY(bo.isValid());
    // Bo's row went from 1 to 0 as a move: the index is still valid and no reset was counted.
    QCOMPARE(bo.row(), 0);
    QCOMPARE(bo.data(CallCardRowsModel::HeldRole).toBool(), true);
    QCOMPARE(resets.size(), 0);

    calls.coordinator->setCalls({});
    QCOMPARE(rows.rowCount(), 0);
}

OSTRANE_TEST_MAIN(TestCallCardState)
#include "tst_CallCardState.moc"
