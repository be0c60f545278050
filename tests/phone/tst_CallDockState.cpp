/*
 * Feeds lists of calls to a real coordinator and checks what the dock state derives from them: the
 * held rows, and which held call has the keyboard. The first test follows one list model through a
 * clock tick, a resumed call and the call screen opening. The second runs a table of call lists
 * through the dock step by step. Both compare right after each change without running the event
 * loop, so the dock has to update within the call itself.
 */
#include "ListedCalls.h"
#include "coordinator/MacCallCoordinator.h"
#include "phone/dock/CallDockState.h"
#include "support/TestRegistry.h"
#include "support/coordinator/CoordinatorFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

/// The dock's held rows as a list model over a real coordinator.
class TestCallDockState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heldRowsStayWhileTheirWordsTick();
    void theCallPutOnHoldKeepsTheKeyboard_data();
    void theCallPutOnHoldKeepsTheKeyboard();
};

void TestCallDockState::heldRowsStayWhileTheirWordsTick()
{
    CoordinatorFixture calls(true);
    // Declared before the dock because the dock's clock reads it by reference; the fixture too
    // comes first, so the coordinator outlives the dock.
    QDateTime now = QDateTime::currentDateTimeUtc();
    CallDockState dock;
    HeldRowsModel &rows = *dock.heldRows();
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A reset would invalidate the persistent index taken below, so the rows have to change
    // without one.
    QSignalSpy resets(&rows, &QAbstractItemModel::modelAboutToBeReset);
    dock.setClock([&now] { return now; });
    dock.setCoordinator(calls.coordinator.get());

    // The last argument is the seconds on hold; c1 has none, so it gets no row. h2, held for 20 s,
    // comes out ahead of h1, held for 5 s, although h1 is listed first.
    calls.coordinator->setCalls({listedCall(QStringLiteral("h1"), QStringLiteral("Ana Lima"), now, 100, 5),
                                 listedCall(QStringLiteral("c1"), QStringLiteral("Bo Chen"), now, 60),
                                 listedCall(QStringLiteral("h2"), QStringLiteral("Cy Diaz"), now, 100, 20)});
    QCOMPARE(rows.rowCount(), 2);
    const auto row = [&rows](int at, HeldRowsModel::Roles role) { return rows.data(rows.index(at), role).toString(); };
    QCOMPARE(row(0, HeldRowsModel::CallIdRole), QStringLiteral("h2"));
    QCOMPARE(row(0, HeldRowsModel::StatusRole), QStringLiteral("On hold · 0:20"));
    QCOMPARE(row(1, HeldRowsModel::TitleRole), QStringLiteral("Ana Lima"));
    QCOMPARE(row(1, HeldRowsModel::SwitchTitleRole), QStringLiteral("Swap"));
    const QPersistentModelIndex ana = rows.index(1);

    // A second later only the hold times change.
    QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);
    now = now.addSecs(1);
    // The old clock already sees the new time through its reference; setting it again makes the
    // dock refresh the rows at once.
    dock.setClock([&now] { return now; });
    // Both rows change, in as many signals as there are runs of neighbouring rows.
    int changedRows = 0;
    // The arguments are the first index, the last index and the roles. One signal for rows 0 to 1
    // counts 1 - 0 + 1 = 2, and two single-row signals count 1 + 1.
    for (const QList<QVariant> &change : std::as_const(changes)) {
        changedRows += change.at(1).toModelIndex().row() - change.at(0).toModelIndex().row() + 1;
        QCOMPARE(change.at(2).value<QList<int>>(), QList<int>{HeldRowsModel::StatusRole});
    }
    QCOMPARE(changedRows, 2);
    QCOMPARE(row(1, HeldRowsModel::StatusRole), QStringLiteral("On hold · 0:06"));

    // The current call ends and h2 is resumed: Ana's row stays, now the only one.
    calls.coordinator->setCalls({listedCall(QStringLiteral("h1"), QStringLiteral("Ana Lima"), now, 100, 6),
                                 listedCall(QStringLiteral("h2"), QStringLiteral("Cy Diaz"), now, 100)});
    QCOMPARE(rows.rowCount(), 1);
    QVERIFY(ana.isValid());
    // h2 stood above Ana's row, so its removal moves her index from 1 to 0.
    QCOMPARE(ana.row(), 0);
    QCOMPARE(resets.size(), 0);

    dock.setScreen(true);
    QCOMPARE(rows.rowCount(), 0);
}

void TestCallDockState::theCallPutOnHoldKeepsTheKeyboard_data()
{
    // Each step lists the calls by id, "+" after a held one; the held call with the keyboard after it.
    QTest::addColumn<QStringList>("steps");
    // Runs parallel to the steps: entry i is the expected id after step i, empty when no held call
    // has the keyboard.
    QTest::addColumn<QStringList>("keyboard");
    QTest::newRow("the call on show is held") << QStringList{u"c1"_qs, u"c1+"_qs} << QStringList{{}, u"c1"_qs};
    QTest::newRow("held before the dock saw it") << QStringList{u"c1+"_qs, u"c1+ c2"_qs} << QStringList{{}, {}};
    QTest::newRow("resumed") << QStringList{u"c1"_qs, u"c1+"_qs, u"c1"_qs} << QStringList{{}, u"c1"_qs, {}};
    QTest::newRow("swapped: the call that was on show")
        << QStringList{u"c1+ c2"_qs, u"c1 c2+"_qs} << QStringList{{}, u"c2"_qs};
    // c1 gets the keyboard when it is held at the second step and keeps it while c3 is on show; c3
    // takes it over once held itself.
    QTest::newRow("another call held meanwhile keeps it")
        << QStringList{u"c1 c2+"_qs, u"c1+ c2+"_qs, u"c1+ c2+ c3"_qs, u"c1+ c2+ c3+"_qs}
        << QStringList{{}, u"c1"_qs, u"c1"_qs, u"c3"_qs};
    QTest::newRow("ended") << QStringList{u"c1"_qs, u"c1+"_qs, QString()} << QStringList{{}, u"c1"_qs, {}};
}

void TestCallDockState::theCallPutOnHoldKeepsTheKeyboard()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, keyboard);
    CoordinatorFixture calls(true);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    CallDockState dock;
    dock.setCoordinator(calls.coordinator.get());
    dock.setScreen(true); // the call screen is on: the rows wait, the rule does not
    for (qsizetype i = 0; i < steps.size(); ++i) {
        CallList::Entries entries;
        for (const QString &call : steps[i].split(u' ', Qt::SkipEmptyParts)) {
            const bool held = call.endsWith(u'+');
            const QString id = held ? call.chopped(1) : call;
            entries << listedCall(id, id, now, 60, held ? std::optional(5) : std::nullopt);
        }
        calls.coordinator->setCalls(entries);
        // The first list arrives while the call screen is on, so a call held at the second step
        // must already be known as the one on show.
        if (i == 0)
            dock.setScreen(false);
        QCOMPARE(dock.keyboardHeld(), keyboard[i]);
    }
}

OSTRANE_TEST_MAIN(TestCallDockState)
#include "tst_CallDockState.moc"
