/*
 * Checks how toasts appear, replace each other, hide, undo and report failures, without waiting in
 * real time. Where timing matters, a test hands MacToasts a factory from a manual clock, so each
 * hide timer lands in that clock's list and fires only when the test advances it. The clock is
 * declared before the toasts in these tests and so outlives them, which the timers' destruction
 * hook depends on. The failure tests need no clock, as they look only at what is shown right after
 * a report.
 */
#include "foundation/core/Errors.h"
#include "support/TestRegistry.h"
#include "ui/toasts/MacToasts.h"
#include "ui/toasts/ToastFailures.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace std::chrono_literals;

namespace {

/// Hide timers on a manual clock: the test moves time forward and due timers fire.
class ManualTimers
{
public:
    // A QObject, so the owner can hold it as a plain QObject and its destruction emits a signal.
    // Destroying it is how a wait is cancelled.
    struct Timer : QObject {
        std::chrono::milliseconds due;
        std::function<void()> expired;
    };

    // The returned function keeps a pointer to this clock, so the clock must stay alive and in
    // place while the factory or one of its timers exists.
    MacToasts::HideTimerFactory factory()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> expired) {
            auto timer = std::make_unique<Timer>();
            timer->due = m_now + delay;
            timer->expired = std::move(expired);
            // The list only observes. Ownership goes to the caller with the return value.
            m_timers.push_back(timer.get());
            // Drops a cancelled timer, so that advance() never follows a dangling pointer. The
            // address is captured beforehand and only compared, because the Timer part is already
            // gone when destroyed is emitted.
            QObject::connect(timer.get(), &QObject::destroyed, [this, raw = timer.get()] { m_timers.removeAll(raw); });
            return std::unique_ptr<QObject>(std::move(timer));
        };
    }

    // Fires timers in the order they were created, not by due time. A timer due exactly at the new
    // time fires too.
    void advance(std::chrono::milliseconds by)
    {
        m_now += by;
        // Iterates over a copy, because a callback may destroy or create timers and so change
        // m_timers.
        const auto timers = m_timers;
        for (Timer *timer : timers) {
            // Membership is tested before the timer is read: an earlier callback in this loop may
            // have destroyed it.
            if (m_timers.contains(timer) && timer->due <= m_now) {
                // Removed before the callback runs, so a timer fires at most once and no longer
                // counts as pending.
                m_timers.removeAll(timer);
                timer->expired();
            }
        }
    }

    // Counts timers that have neither fired nor been destroyed.
    qsizetype pending() const { return m_timers.size(); }

private:
    std::chrono::milliseconds m_now{0};
    QList<Timer *> m_timers;
};

} // namespace

class TestMacToasts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hidesAfterItsDisplayTime_data();
    void hidesAfterItsDisplayTime();
    void newerToastWins();
    void sameIdStoresWithoutNotifying();
    void undoClearsAtOnceThenRunsOnce();
    void qmlUndoCallsTheFunction();
    void aFailureReportShowsItsSentenceAsAnError_data();
    void aFailureReportShowsItsSentenceAsAnError();
};

void TestMacToasts::hidesAfterItsDisplayTime_data()
{
    QTest::addColumn<bool>("undoable");
    QTest::addColumn<int>("seconds");
    QTest::newRow("plain: 4 s") << false << 4;
    QTest::newRow("with undo: 6 s") << true << 6;
}

void TestMacToasts::hidesAfterItsDisplayTime()
{
    QFETCH(bool, undoable);
    QFETCH(int, seconds);
    ManualTimers clock;
    MacToasts toasts;
    toasts.setHideTimerFactory(clock.factory());
    QSignalSpy changed(&toasts, &MacToasts::currentChanged);

    // Left empty in the plain row. An empty action is what makes hasUndo() false.
    MacToasts::UndoAction undo;
    if (undoable)
        undo = []() -> QCoro::Task<> { co_return; };
    toasts.show(QStringLiteral("Copied"), false, undo);
    QVERIFY(toasts.showing());
    QCOMPARE(toasts.message(), QStringLiteral("Copied"));
    QCOMPARE(toasts.hasUndo(), undoable);
    QCOMPARE(changed.size(), 1);

    // Stops one millisecond short, at 3999 ms for the plain row, so the next step proves the exact
    // limit of 4000 ms.
    clock.advance(std::chrono::seconds(seconds) - 1ms);
    QVERIFY(toasts.showing());
    clock.advance(1ms);
    QVERIFY(!toasts.showing());
    // One change for showing and one for hiding.
    QCOMPARE(changed.size(), 2);
}

void TestMacToasts::newerToastWins()
{
    ManualTimers clock;
    MacToasts toasts;
    toasts.setHideTimerFactory(clock.factory());
    toasts.show(QStringLiteral("First"), false);
    // Kept only to compare addresses. The second show() cancels this timer, so it must not be
    // dereferenced afterwards.
    const QObject *firstHide = toasts.hide();
    clock.advance(1s);
    // Shown at 1 s, so it is due at 5 s. The first toast would have been due at 4 s.
    toasts.show(QStringLiteral("Second"), true);
    QCOMPARE(toasts.message(), QStringLiteral("Second"));
    QVERIFY(toasts.isError());
    QVERIFY(toasts.hide() != firstHide);
    QCOMPARE(clock.pending(), 1); // the first wait was cancelled

    clock.advance(3s); // when the first toast would have gone
    QCOMPARE(toasts.message(), QStringLiteral("Second"));
    clock.advance(1s); // the second's own full 4 s
    QVERIFY(!toasts.showing());
}

void TestMacToasts::sameIdStoresWithoutNotifying()
{
    ManualTimers clock;
    MacToasts toasts;
    toasts.setHideTimerFactory(clock.factory());
    QSignalSpy changed(&toasts, &MacToasts::currentChanged);
    const MacToasts::Item item{QUuid::createUuid(), QStringLiteral("One"), false, {}};
    toasts.setCurrent(item);
    QCOMPARE(changed.size(), 1);
    // The copy keeps the id, which decides whether currentChanged is emitted. The new message is
    // stored all the same.
    MacToasts::Item copy = item;
    copy.message = QStringLiteral("Other words");
    toasts.setCurrent(copy);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(toasts.message(), QStringLiteral("Other words"));
    toasts.setCurrent(std::nullopt);
    // Clearing what is already clear emits nothing, so the count stays at 2: one for the item, one
    // for the first clear.
    toasts.setCurrent(std::nullopt);
    QCOMPARE(changed.size(), 2);
}

void TestMacToasts::undoClearsAtOnceThenRunsOnce()
{
    ManualTimers clock;
    MacToasts toasts;
    toasts.setHideTimerFactory(clock.factory());
    int runs = 0;
    // Starts as true, so only an action that finds the toast already gone can turn it false.
    bool shownWhileRunning = true;
    toasts.show(QStringLiteral("Contact deleted"), false, [&]() -> QCoro::Task<> {
        ++runs;
        shownWhileRunning = toasts.showing();
        co_return;
    });
    toasts.undoCurrent();
    QCOMPARE(runs, 1);
    QVERIFY(!shownWhileRunning);
    QVERIFY(!toasts.showing());
    // Undoing also cancels the hide timer, so no late expiry can reach a later toast.
    QCOMPARE(clock.pending(), 0);

    toasts.show(QStringLiteral("Next"), false);
    clock.advance(10s);
    toasts.undoCurrent(); // nothing shown: nothing to undo
    QCOMPARE(runs, 1);
}

void TestMacToasts::qmlUndoCallsTheFunction()
{
    // Declared before the toasts, so the engine outlives the script function they hold.
    QJSEngine engine;
    ManualTimers clock;
    MacToasts toasts;
    toasts.setHideTimerFactory(clock.factory());
    engine.globalObject().setProperty(QStringLiteral("undone"), 0);
    // The parentheses make this an expression, so evaluate() returns the function itself instead
    // of declaring it.
    const QJSValue undo = engine.evaluate(QStringLiteral("(function () { undone += 1 })"));
    toasts.show(QStringLiteral("Number removed"), false, undo);
    QVERIFY(toasts.hasUndo());
    toasts.undoCurrent();
    QCOMPARE(engine.globalObject().property(QStringLiteral("undone")).toInt(), 1);

    // A default QJSValue is undefined and not callable, so the toast offers no undo.
    toasts.show(QStringLiteral("Saved"), false, QJSValue());
    QVERIFY(!toasts.hasUndo());
}

void TestMacToasts::aFailureReportShowsItsSentenceAsAnError_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("shown");
    QTest::newRow("an error of ours") << u"invalid"_qs << QString() << u"Use 3–10 digits for the PIN."_qs;
    QTest::newRow("after a lead") << u"invalid"_qs << u"Couldn’t play it. "_qs
                                  << u"Couldn’t play it. Use 3–10 digits for the PIN."_qs;
    QTest::newRow("any other exception") << u"other"_qs << QString() << u"disk full"_qs;
    // The lead is given on purpose: a cancellation must not show even that. An empty expected text
    // stands for no toast.
    QTest::newRow("a cancellation: nothing") << u"cancelled"_qs << u"Couldn’t play it. "_qs << QString();
}

void TestMacToasts::aFailureReportShowsItsSentenceAsAnError()
{
    QFETCH(QString, failure);
    QFETCH(QString, lead);
    QFETCH(QString, shown);
    // Turns the row's key into a fresh exception on each call, since the report is used twice. A
    // key that is neither "invalid" nor "other" gives a cancellation.
    const auto thrown = [&failure]() -> std::exception_ptr {
        if (failure == u"invalid")
            return std::make_exception_ptr(ValidationError(u"Use 3–10 digits for the PIN."_qs));
        if (failure == u"other")
            return std::make_exception_ptr(std::runtime_error("disk full"));
        return std::make_exception_ptr(CancelledError());
    };
    // On the heap, so the test can destroy the toasts while the report still exists.
    auto toasts = std::make_unique<MacToasts>();
    const FailureReport report = toastFailures(toasts.get());
    reportFailure(report, thrown(), lead);
    QCOMPARE(toasts->showing(), !shown.isEmpty());
    QCOMPARE(toasts->message(), shown);
    QCOMPARE(toasts->isError(), !shown.isEmpty());

    // The report outlives the toasts it shows on: then it shows nothing.
    toasts.reset();
    // There is nothing left to compare: the step passes if the call returns normally.
    reportFailure(report, thrown(), lead);
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
OSTRANE_TEST_MAIN(TestMacToasts)
#include "tst_MacToasts.moc"
