/*
 * Sends offers through a coordinator and checks that the incoming panels change row by row,
 * without a model reset. The test only touches the coordinator; IncomingOffersState, once attached
 * to it, carries each change into the list model that is read back. One run goes through two
 * offers arriving, the first being answered, and the first leaving, each step building on the rows
 * left by the one before.
 */
#include "coordinator/MacCallCoordinator.h"
#include "phone/incoming/IncomingOffersState.h"
#include "support/TestRegistry.h"
#include "support/coordinator/CoordinatorFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

/// The incoming panels as a list model over a real coordinator.
class TestIncomingOffersState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void panelsFollowTheOffersInPlace();
};

void TestIncomingOffersState::panelsFollowTheOffersInPlace()
{
    CoordinatorFixture calls(true);
    MacCallCoordinator &coordinator = *calls.coordinator;
    IncomingOffersState offers;
    IncomingPanelsModel &panels = *offers.panels();
    QAbstractItemModelTester tester(&panels, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Created before the coordinator is attached, so the final count of zero covers the first fill
    // too.
    QSignalSpy resets(&panels, &QAbstractItemModel::modelAboutToBeReset);
    offers.setCoordinator(&coordinator);

    using Phase = CallBarWords::IncomingPhase;
    const MacCallCoordinator::Offer ana{QStringLiteral("c1"), QStringLiteral("4805550123"), QStringLiteral("Ana Lima"),
                                        QStringLiteral("L1"), Phase::ringing};
    // This offer has no name, so its title falls back to the formatted number.
    const MacCallCoordinator::Offer other{QStringLiteral("c2"), QStringLiteral("4805550999"), std::nullopt,
                                          QStringLiteral("L1"), Phase::ringing};
    coordinator.offerPart().setOffers({ana, other});
    const auto panel = [&panels](int at, IncomingPanelsModel::Roles role) {
        return panels.data(panels.index(at), role);
    };
    QCOMPARE(panels.rowCount(), 2);
    QCOMPARE(panel(0, IncomingPanelsModel::OfferIdRole).toString(), QStringLiteral("c1"));
    QCOMPARE(panel(0, IncomingPanelsModel::TitleRole).toString(), QStringLiteral("Ana Lima"));
    QCOMPARE(panel(1, IncomingPanelsModel::TitleRole).toString(), QStringLiteral("(480) 555-0999"));
    QCOMPARE(panel(1, IncomingPanelsModel::CanAnswerRole).toBool(), true);
    // A persistent index moves with its row and turns invalid if the row is removed or the model
    // reset. That tells a kept row from a rebuilt one.
    const QPersistentModelIndex second = panels.index(1);

    // Answering the first: its own buttons stop, the other's Answer too.
    QSignalSpy changes(&panels, &QAbstractItemModel::dataChanged);
    coordinator.setAnswering(QStringLiteral("c1"));
    // One signal for each changed row, the first panel's before the second's.
    QCOMPARE(changes.size(), 2);
    QCOMPARE(panel(0, IncomingPanelsModel::AnsweringThisRole).toBool(), true);
    QCOMPARE(panel(0, IncomingPanelsModel::CanDeclineRole).toBool(), false);
    QCOMPARE(panel(1, IncomingPanelsModel::CanAnswerRole).toBool(), false);
    // The third argument of dataChanged lists the changed roles. For the second panel that is
    // CanAnswerRole alone, so its other values aren't announced as changed.
    QCOMPARE(changes.at(1).at(2).value<QList<int>>(), QList<int>{IncomingPanelsModel::CanAnswerRole});

    // The first offer goes; the second panel stays the same row.
    coordinator.setAnswering(std::nullopt);
    coordinator.offerPart().setOffers({other});
    QCOMPARE(panels.rowCount(), 1);
    QVERIFY(second.isValid());
    // Removing row 0 moves the kept row from 1 to 0.
    QCOMPARE(second.row(), 0);
    QCOMPARE(resets.size(), 0);
}

OSTRANE_TEST_MAIN(TestIncomingOffersState)
#include "tst_IncomingOffersState.moc"
