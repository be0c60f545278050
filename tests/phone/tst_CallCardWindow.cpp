#include "ListedCalls.h"
#include "coordinator/MacCallCoordinator.h"
#include "phone/card/CallCardPanel.h"
#include "phone/card/CallCardWindow.h"
#include "support/EventsSettled.h"
#include "support/TestRegistry.h"
#include "support/coordinator/CoordinatorFixture.h"
#include "support/ui/ShownItems.h"
#include "ui/toasts/MacToasts.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>
#include <QtMath>

using namespace ostrane;
using namespace ostrane::test;

namespace {

CallEntry heldCall(QString id, QString name, int secondsHeld)
{
    CallState::Active active;
    active.held = true;
    active.callId = id;
    active.answeredAt = QDateTime::currentDateTimeUtc().addSecs(-300);
    CallEntry entry;
    entry.id = std::move(id);
    entry.state = active;
    entry.party.name = std::move(name);
    entry.heldAt = QDateTime::currentDateTimeUtc().addSecs(-secondsHeld);
    return entry;
}

} // namespace

/// The floating call card in a real offscreen window beside a real main window, over a real
/// coordinator: it shows for offers and held calls while the main window is away, goes when the
/// main window is back, and moves where a person drags it by an offer.
class TestCallCardWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void showsWhileTheMainWindowIsAway();
    void movesByAnOffer_data();
    void movesByAnOffer();

private:
    QQuickItem *shown(const QString &objectName) const;
    QString text(const QString &objectName) const;

    std::unique_ptr<CoordinatorFixture> m_calls;
    std::unique_ptr<QQuickWindow> m_main;
    std::unique_ptr<CallCardPanel> m_panel;
    CallCardWindow *m_card = nullptr;
};

void TestCallCardWindow::init()
{
    QSettings().remove(CallCardWindow::frameKey());
    m_calls = std::make_unique<CoordinatorFixture>(true);
    m_main = std::make_unique<QQuickWindow>();
    m_main->resize(800, 600);
    auto card = std::make_unique<CallCardWindow>([main = m_main.get()] { return main; });
    m_card = card.get();
    m_panel = std::make_unique<CallCardPanel>(m_calls->coordinator.get(), nullptr, std::move(card));
}

void TestCallCardWindow::cleanup()
{
    m_panel.reset();
    m_main.reset();
    m_calls.reset();
}

QQuickItem *TestCallCardWindow::shown(const QString &objectName) const
{
    if (!m_card->panelVisible() || !m_card->content())
        return nullptr;
    const QList<QQuickItem *> all = everyShown(objectName, m_card->window()->contentItem());
    return all.isEmpty() ? nullptr : all.constFirst();
}

QString TestCallCardWindow::text(const QString &objectName) const
{
    QQuickItem *item = shown(objectName);
    return item ? item->property("text").toString() : QStringLiteral("<not shown>");
}

void TestCallCardWindow::showsWhileTheMainWindowIsAway()
{
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    QWindow *panel = m_card->window();
    QVERIFY(panel->flags().testFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                     | Qt::WindowDoesNotAcceptFocus));

    // The main window in front: an offer shows only there.
    m_main->show();
    m_main->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    coordinator.offerPart().setOffers({{QStringLiteral("c1"), QStringLiteral("4805550123"), QStringLiteral("Ana Lima"),
                                        QStringLiteral("L1"), CallBarWords::IncomingPhase::ringing}});
    eventsSettled(); // the queued update has run
    QVERIFY(!panel->isVisible());

    // The main window closes: the card shows the offer at the top-right corner of the screen.
    // (The offscreen platform gives every window it shows the focus, which an X11 window that
    // does not accept the focus never gets: the card's rules treat that like no main window.)
    m_main->close();
    QTRY_VERIFY(panel->isVisible());
    QTRY_VERIFY(shown(QStringLiteral("incomingPanel")));
    QCOMPARE(text(QStringLiteral("incomingCaller")), QStringLiteral("Ana Lima"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTRY_COMPARE(panel->geometry().topRight(), screen.topRight());
    QCOMPARE(panel->width(), 500);
    QTRY_COMPARE(panel->height(), qCeil(m_card->content()->implicitHeight()));
    const int offerHeight = panel->height();

    // The offer is answered elsewhere and a held call stays: the card shrinks to its row,
    // keeping its top edge, and the row offers Resume.
    coordinator.setCalls({heldCall(QStringLiteral("h1"), QStringLiteral("Bo Chen"), 5)});
    coordinator.offerPart().setOffers({});
    QTRY_VERIFY(!shown(QStringLiteral("incomingPanel")));
    QTRY_COMPARE(text(QStringLiteral("cardCallName")), QStringLiteral("Bo Chen"));
    QVERIFY(text(QStringLiteral("cardCallStatus")).startsWith(QStringLiteral("On hold · 0:0")));
    QCOMPARE(text(QStringLiteral("cardSwap")), QStringLiteral("Resume"));
    QVERIFY(shown(QStringLiteral("cardSwap"))->isEnabled());
    QVERIFY(!shown(QStringLiteral("cardMute")));
    QTRY_VERIFY(panel->height() < offerHeight);
    QCOMPARE(panel->geometry().topRight(), screen.topRight());
    QCOMPARE(QSettings().value(CallCardWindow::frameKey()).toRect(), panel->geometry());

    // A failure toast shows under the rows, in the error colour, and goes with the toast.
    MacToasts toasts;
    coordinator.setToasts(&toasts);
    const int rowHeight = panel->height();
    toasts.show(QStringLiteral("Couldn't put the call on hold."), true, MacToasts::UndoAction());
    QTRY_VERIFY(shown(QStringLiteral("cardToast")));
    QTRY_VERIFY(panel->height() > rowHeight);
    QCOMPARE(panel->geometry().topRight(), screen.topRight());
    toasts.dismiss();
    QTRY_VERIFY(!shown(QStringLiteral("cardToast")));
    QTRY_COMPARE(panel->height(), rowHeight);
    coordinator.setToasts(nullptr);

    // The main window is back and active: the card goes with its content.
    m_main->show();
    m_main->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    QTRY_VERIFY(!panel->isVisible());
    QTRY_VERIFY(!m_card->content());

    // Minimised, it is away again: a fresh card where the last one was.
    m_main->showMinimized();
    QTRY_VERIFY(panel->isVisible());
    QVERIFY(m_card->content());
    QCOMPARE(panel->geometry().topRight(), screen.topRight());
}

void TestCallCardWindow::movesByAnOffer_data()
{
    QTest::addColumn<bool>("waiting");
    // What the pointer takes: an item of that name, or with none the card's empty left edge.
    QTest::addColumn<QString>("handle");
    QTest::newRow("offer's header") << false << QStringLiteral("incomingTag");
    QTest::newRow("offer's caller") << false << QStringLiteral("incomingCaller");
    QTest::newRow("offer's empty area") << false << QString();
    QTest::newRow("waiting call's header") << true << QStringLiteral("waitingTag");
    QTest::newRow("waiting call's consequence") << true << QStringLiteral("waitingConsequence");
    QTest::newRow("waiting call's empty area") << true << QString();
}

void TestCallCardWindow::movesByAnOffer()
{
    QFETCH(bool, waiting);
    QFETCH(QString, handle);
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    // A call in progress makes the offer the call-waiting strip.
    if (waiting)
        coordinator.setCalls(
            {listedCall(QStringLiteral("a1"), QStringLiteral("Bo Chen"), QDateTime::currentDateTimeUtc(), 60)});
    coordinator.offerPart().setOffers({{QStringLiteral("c1"), QStringLiteral("4805550123"), QStringLiteral("Ana Lima"),
                                        QStringLiteral("L1"), CallBarWords::IncomingPhase::ringing}});
    QWindow *panel = m_card->window();
    QTRY_VERIFY(panel->isVisible());
    const QString cardName = waiting ? QStringLiteral("callWaiting") : QStringLiteral("incomingPanel");
    QTRY_VERIFY(shown(cardName));
    QTRY_VERIFY(!shown(QStringLiteral("incomingOverlay"))->property("entering").toBool());
    QQuickItem *card = shown(cardName);
    QQuickItem *taken = handle.isEmpty() ? card : shown(handle);
    QVERIFY(taken);
    const QPoint at = (handle.isEmpty() ? card->mapToScene(QPointF(8, card->height() / 2))
                                        : taken->mapToScene(QPointF(taken->width() / 2, taken->height() / 2)))
                          .toPoint();
    const QPoint start = panel->position();
    QCOMPARE(start, QGuiApplication::primaryScreen()->availableGeometry().topRight() - QPoint(panel->width() - 1, 0));

    // A person's drag: a press, the pointer moving on the screen in steps, and the button let go.
    // Each event is given where the pointer is in the panel as it stands then.
    const QPoint by(-240, 130);
    const auto pointer = [&](int step) { return start + at + by * step / 4 - panel->position(); };
    QTest::mousePress(panel, Qt::LeftButton, {}, at);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(panel, pointer(step));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, pointer(4));
    QTRY_COMPARE(panel->position(), start + by);
    QCOMPARE(QSettings().value(CallCardWindow::frameKey()).toRect().topLeft(), start + by);
    // The press was the card's alone: the offer still rings.
    QCOMPARE(coordinator.offers().size(), 1);
    QVERIFY(!coordinator.answering());
}

OSTRANE_TEST_MAIN(TestCallCardWindow)
#include "tst_CallCardWindow.moc"
