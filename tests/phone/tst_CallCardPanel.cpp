/*
 * Checks when the floating call card is shown, where it is placed and how it is resized, using a
 * real coordinator and a fake window system. The panel reads the coordinator's offers and calls,
 * asks the window system about the main window and screens, and answers with show, hide, content
 * and frame calls that the fake records as plain values. The fake also keeps the callbacks the
 * panel hands over, so a test can report a main window change or a new content height itself.
 * Changes made after construction reach the panel through a queued update, so tests wait for them,
 * whereas the constructor and a direct resize act at once.
 */
#include "coordinator/MacCallCoordinator.h"
#include "phone/card/CallCardPanel.h"
#include "support/EventsSettled.h"
#include "support/TestRegistry.h"
#include "support/coordinator/CoordinatorFixture.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

/// The window system as the panel sees it, kept in plain values.
struct FakeWindows : CardWindowSystem {
    // Set by a test to play the app's main window. Changing it has no effect until changed() is
    // called, as the panel is told nothing by the assignment.
    bool main = false;
    bool visible = false;
    // The remembered frame: empty until a test fills it or the panel places itself.
    std::optional<QRect> saved;
    QList<QRect> screens{QRect(0, 0, 1920, 1080)};
    QRect mainScreen{0, 0, 1920, 1080};
    QRect current{0, 0, CallCardPanel::kWidth, CallCardPanel::kInitialHeight};
    // Counts how often content was built, which tells a fresh card from one that merely stayed
    // visible.
    int contents = 0;
    std::function<void()> changed;
    // Set while the panel has content. Calling it plays the content reporting the height it wants.
    std::function<void(qreal)> height;

    void watch(std::function<void()> report) override { changed = std::move(report); }
    bool hasMainWindow() override { return main; }
    bool panelVisible() const override { return visible; }
    void setContent(MacCallCoordinator *, QObject *, std::function<void(qreal)> report) override
    {
        ++contents;
        height = std::move(report);
    }
    // Hiding also drops the height callback, so a test can tell from its absence that the content
    // went with the window.
    void orderOut() override
    {
        visible = false;
        height = nullptr;
    }
    void orderFront() override { visible = true; }
    // Leaves the current frame alone and answers false when nothing was saved, which is the
    // panel's cue to use its default place.
    bool restoreFrame() override
    {
        if (saved)
            current = *saved;
        return saved.has_value();
    }
    QList<QRect> screenFrames() const override { return screens; }
    QRect mainScreenFrame() const override { return mainScreen; }
    QRect frame() const override { return current; }
    // Every frame the panel sets is remembered too, so the next restoreFrame() brings back the
    // last place and size.
    void setFrame(const QRect &frame) override
    {
        current = frame;
        saved = frame;
    }
};

coordinator::Offer offer(QString id)
{
    return {std::move(id), QStringLiteral("4805550123"), QStringLiteral("Ana Lima"), QStringLiteral("L1"),
            CallBarWords::IncomingPhase::ringing};
}

CallEntry panelCall(QString id, CallState state)
{
    CallEntry entry;
    entry.id = std::move(id);
    entry.state = std::move(state);
    entry.party.name = QStringLiteral("Bo Chen");
    return entry;
}

// The answer time is 30 seconds back merely to make a plausible call; the panel tests vary just
// the held flag.
CallState active(bool held)
{
    CallState::Active state;
    state.held = held;
    state.answeredAt = QDateTime::currentDateTimeUtc().addSecs(-30);
    return state;
}

} // namespace

/// When the floating call card's panel shows, where it goes and how tall it is, over a real
/// coordinator and a window system kept in values.
class TestCallCardPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void visibility_data();
    void visibility();
    void followsTheCoordinatorAndTheMainWindow();
    void placement_data();
    void placement();
    void resize_data();
    void resize();

private:
    /// A panel over the fixture's coordinator; its window system stays reachable in m_windows.
    std::unique_ptr<CallCardPanel> panel(std::unique_ptr<FakeWindows> windows = std::make_unique<FakeWindows>());

    std::unique_ptr<CoordinatorFixture> m_calls;
    FakeWindows *m_windows = nullptr;
};

void TestCallCardPanel::init()
{
    m_calls = std::make_unique<CoordinatorFixture>(true);
}

void TestCallCardPanel::cleanup()
{
    m_calls.reset();
}

// The raw pointer is taken before ownership moves into the panel, so m_windows may be used only
// while the returned panel is alive.
std::unique_ptr<CallCardPanel> TestCallCardPanel::panel(std::unique_ptr<FakeWindows> windows)
{
    m_windows = windows.get();
    return std::make_unique<CallCardPanel>(m_calls->coordinator.get(), nullptr, std::move(windows));
}

// The rows spell out one rule: the card is visible when there is no main window and there is an
// offer or a call worth showing. A main window hides it whatever else is going on, and a call that
// failed without being shown does not bring it up.
void TestCallCardPanel::visibility_data()
{
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QList<CallEntry>>("calls");
    QTest::addColumn<bool>("mainWindow");
    QTest::addColumn<bool>("visible");

    // Ended at this moment, so the call still counts as shown; the failed call below carries a
    // message and yet must not open the card.
    CallState::Ended ended;
    ended.endedAt = QDateTime::currentDateTimeUtc();
    CallState::Failed failed;
    failed.message = QStringLiteral("The line is busy.");
    const QList<CallEntry> none;
    QTest::newRow("nothing, no main window") << false << none << false << false;
    QTest::newRow("nothing, main window") << false << none << true << false;
    QTest::newRow("offer, main window") << true << none << true << false;
    QTest::newRow("offer, no main window") << true << none << false << true;
    QTest::newRow("current call") << false << QList<CallEntry>{panelCall(QStringLiteral("c"), active(false))} << false
                                  << true;
    QTest::newRow("current call, main window")
        << false << QList<CallEntry>{panelCall(QStringLiteral("c"), active(false))} << true << false;
    QTest::newRow("held call alone") << false << QList<CallEntry>{panelCall(QStringLiteral("h"), active(true))} << false
                                     << true;
    QTest::newRow("ended call still shown")
        << false << QList<CallEntry>{panelCall(QStringLiteral("c"), ended)} << false << true;
    QTest::newRow("failed call, never shown")
        << false << QList<CallEntry>{panelCall(QStringLiteral("c"), failed)} << false << false;
}

void TestCallCardPanel::visibility()
{
    QFETCH(bool, offered);
    QFETCH(QList<CallEntry>, calls);
    QFETCH(bool, mainWindow);
    QFETCH(bool, visible);

    MacCallCoordinator &coordinator = *m_calls->coordinator;
    if (offered)
        coordinator.offerPart().setOffers({offer(QStringLiteral("o1"))});
    // Offers, calls and the main window are all set before the panel exists, so this checks the
    // decision made during construction, with no waiting.
    coordinator.setCalls(calls);
    auto windows = std::make_unique<FakeWindows>();
    windows->main = mainWindow;
    const auto card = panel(std::move(windows));
    QCOMPARE(m_windows->visible, visible);
    // A hidden panel must not build content at all, and a visible one builds it exactly once.
    QCOMPARE(m_windows->contents, visible ? 1 : 0);
}

void TestCallCardPanel::followsTheCoordinatorAndTheMainWindow()
{
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    const auto card = panel();
    QVERIFY(!m_windows->visible);

    // One update once the change is done, not within it.
    coordinator.offerPart().setOffers({offer(QStringLiteral("o1"))});
    // Still hidden right after the change: the update is queued, so several changes made together
    // lead to one decision on the final state.
    QVERIFY(!m_windows->visible);
    QTRY_VERIFY(m_windows->visible);
    QCOMPARE(m_windows->contents, 1);
    // The offer gives way to a held call before the event loop runs again. The queued update sees
    // just the call, so the card stays up without closing in between.
    coordinator.setCalls({panelCall(QStringLiteral("h"), active(true))});
    coordinator.offerPart().setOffers({});
    eventsSettled(); // the queued update has run
    QVERIFY(m_windows->visible);
    QCOMPARE(m_windows->contents, 1); // a visible card follows by itself

    // The card grows downwards with its content.
    QVERIFY(m_windows->height);
    // The height is rounded up, 326.5 to 327, so the content is never cut. The top stays at 0 and
    // the left edge at 1920 - 500 = 1420.
    m_windows->height(326.5);
    QTRY_COMPARE(m_windows->current, QRect(1420, 0, 500, 327));

    // The main window comes back: the card goes with its content; it leaves: a fresh card.
    m_windows->main = true;
    // Plays the window system's report that the main window changed; the panel then asks
    // hasMainWindow() again in a queued update.
    m_windows->changed();
    QTRY_VERIFY(!m_windows->visible);
    QVERIFY(!m_windows->height);
    m_windows->main = false;
    m_windows->changed();
    QTRY_VERIFY(m_windows->visible);
    // Coming back builds content a second time, as the first was dropped when the card was hidden.
    QCOMPARE(m_windows->contents, 2);
    QCOMPARE(m_windows->current, QRect(1420, 0, 500, 327)); // where it was left

    // Nothing left to show.
    coordinator.setCalls({});
    QTRY_VERIFY(!m_windows->visible);
}

void TestCallCardPanel::placement_data()
{
    QTest::addColumn<std::optional<QRect>>("saved");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("mainScreen");
    QTest::addColumn<QRect>("expected");

    // This screen begins 32 pixels down, so the default place must use the screen's own top and
    // not 0: left 1920 - 500 = 1420, top 32.
    const QRect screen(0, 32, 1920, 1048);
    const QRect second(1920, 0, 1280, 1024);
    QTest::newRow("first show: top-right corner of the main screen")
        << std::optional<QRect>() << QList<QRect>{screen} << screen << QRect(1420, 32, 500, 200);
    QTest::newRow("saved on a screen: where it was left")
        << std::optional(QRect(100, 400, 500, 310)) << QList<QRect>{screen} << screen << QRect(100, 400, 500, 310);
    QTest::newRow("saved on the second screen") << std::optional(QRect(2500, 100, 500, 310))
                                                << QList<QRect>{screen, second} << screen << QRect(2500, 100, 500, 310);
    // The saved position lies on no remaining screen, so the card moves to the default corner but
    // keeps its saved height of 310, not the initial 200.
    QTest::newRow("saved on a screen now gone: the default place")
        << std::optional(QRect(2500, 100, 500, 310)) << QList<QRect>{screen} << screen << QRect(1420, 32, 500, 310);
    // An empty main screen has its left at 0 and no width, so the same sum gives 0 - 500 = -500.
    // It must not fail for want of a screen.
    QTest::newRow("no screen at all: its top-right corner at the origin")
        << std::optional<QRect>() << QList<QRect>{} << QRect() << QRect(-500, 0, 500, 200);
}

void TestCallCardPanel::placement()
{
    QFETCH(std::optional<QRect>, saved);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, mainScreen);
    QFETCH(QRect, expected);

    // Any offer will do; it is there because placement happens only when the card is shown.
    m_calls->coordinator->offerPart().setOffers({offer(QStringLiteral("o1"))});
    auto windows = std::make_unique<FakeWindows>();
    windows->saved = saved;
    windows->screens = screens;
    windows->mainScreen = mainScreen;
    const auto card = panel(std::move(windows));
    QVERIFY(m_windows->visible);
    QCOMPARE(m_windows->current, expected);
    QCOMPARE(m_windows->saved, std::optional(expected)); // kept for the next show
}

void TestCallCardPanel::resize_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<qreal>("height");
    QTest::addColumn<QRect>("expected");

    // 520 wide on purpose: an applied resize sets the width to 500, so an ignored one is
    // recognised by the 520 that stays.
    const QRect wide(1400, 50, 520, 200);
    QTest::newRow("taller: the top edge stays, 500 wide") << true << wide << qreal(260) << QRect(1400, 50, 500, 260);
    QTest::newRow("shorter") << true << wide << qreal(120) << QRect(1400, 50, 500, 120);
    QTest::newRow("fraction rounds up") << true << wide << qreal(200.25) << QRect(1400, 50, 500, 201);
    // Height is what decides: with 200 asked for and 200 present, even the wrong width is left as
    // it is.
    QTest::newRow("same height: nothing") << true << wide << qreal(200) << wide;
    QTest::newRow("zero: nothing") << true << wide << qreal(0) << wide;
    QTest::newRow("negative: nothing") << true << wide << qreal(-40) << wide;
    QTest::newRow("hidden: nothing") << false << wide << qreal(260) << wide;
}

void TestCallCardPanel::resize()
{
    QFETCH(bool, visible);
    QFETCH(QRect, frame);
    QFETCH(qreal, height);
    QFETCH(QRect, expected);

    // With no offer or call the panel starts hidden. Visibility and frame are then written
    // straight into the fake, so resize() is tested apart from the show and placement logic.
    const auto card = panel();
    m_windows->visible = visible;
    m_windows->current = frame;
    card->resize(height);
    QCOMPARE(m_windows->current, expected);
}

OSTRANE_TEST_MAIN(TestCallCardPanel)
#include "tst_CallCardPanel.moc"
