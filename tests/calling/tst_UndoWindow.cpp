/*
 * Checks a holder that keeps values by key and passes each to a send callback once its window has
 * run out on the scheduler. Holding a key again replaces its value and restarts its window; a held
 * value can also be withdrawn, sent early or cleared. The manual clock makes the moment of sending
 * exact.
 */
#include "calling/timing/UndoWindow.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"

#include <QTest>

using namespace ostrane;
using ostrane::test::ManualScheduler;

class TestUndoWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sendsWhenTheWindowEnds();
    void takenBackOrCutShort();
};

void TestUndoWindow::sendsWhenTheWindowEnds()
{
    auto clock = std::make_shared<ManualScheduler>();
    QStringList sent;
    UndoWindow<QString> window(clock, [&](QString value) { sent.append(value); });
    window.hold(u"a"_qs, u"first"_qs);
    clock->advance(kUndoWindowSeconds - 1);
    window.hold(u"b"_qs, u"other"_qs);
    // With a window of W seconds, the first hold of "a" was due at W; this one is due at 2W - 1.
    // It also moves "a" behind "b".
    window.hold(u"a"_qs, u"again"_qs); // a new window, with the new value
    QCOMPARE(window.keys(), (QList<QString>{u"b"_qs, u"a"_qs}));
    clock->advance(1);
    QVERIFY(sent.isEmpty());
    clock->advance(kUndoWindowSeconds - 1);
    QCOMPARE(sent, (QStringList{u"other"_qs, u"again"_qs}));
    QVERIFY(window.isEmpty());
    clock->advance(kUndoWindowSeconds);
    QCOMPARE(sent.size(), 2);
}

void TestUndoWindow::takenBackOrCutShort()
{
    auto clock = std::make_shared<ManualScheduler>();
    QStringList sent;
    {
        UndoWindow<QString> window(clock, [&](QString value) { sent.append(value); });
        window.hold(u"a"_qs, u"one"_qs);
        window.hold(u"b"_qs, u"two"_qs);
        window.hold(u"c"_qs, u"three"_qs);
        QCOMPARE(window.withdraw(u"b"_qs), u"two"_qs);
        QCOMPARE(window.withdraw(u"b"_qs), std::nullopt);
        QVERIFY(window.sendNow(u"c"_qs));
        QVERIFY(!window.sendNow(u"c"_qs));
        QCOMPARE(sent, QStringList{u"three"_qs});
        window.hold(u"d"_qs, u"four"_qs);
        window.sendAll();
        // The rest go in the order they were held, without the withdrawn "b" or the already sent
        // "c".
        QCOMPARE(sent, (QStringList{u"three"_qs, u"one"_qs, u"four"_qs}));
        window.hold(u"e"_qs, u"dropped"_qs);
        QCOMPARE(window.clear(), QList<QString>{u"dropped"_qs});
        window.hold(u"f"_qs, u"gone with the window"_qs);
    }
    // The clock outlives the window, so this passes the time when "f" was due: destroying the
    // window sends nothing.
    clock->advance(kUndoWindowSeconds);
    QCOMPARE(sent.size(), 3);
}

OSTRANE_TEST_MAIN(TestUndoWindow)
#include "tst_UndoWindow.moc"
