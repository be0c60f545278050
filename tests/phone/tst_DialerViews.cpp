/*
 * Drives the dialer's QML views with simulated mouse clicks in a window and checks what they show,
 * which signals the state objects send and which requests reach a stub server. For each test,
 * init() starts a fresh signed-in session, store and state objects, and the test calls show() once
 * it has prepared its data, since showing the views is what starts the load. The helpers then find
 * items by object name or text among the visible ones. What the views show changes after an event
 * or a reply, so checks that depend on this wait with the QTRY macros. cleanup() takes everything
 * down and fails the test if QML gave a warning.
 */
#include "dialer/DialerJsonRecords.h"
#include "dialer/lists/DialerListsState.h"
#include "dialer/lists/KeypadSlotState.h"
#include "ownline/OwnLineReplies.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"
#include "support/ui/ShownItems.h"
#include "ui/toasts/MacToasts.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

/// The dialer's views in a real offscreen window over a store loaded from the stand-in API:
/// tabs, rows, notes, calling a row, the keypad slot and the keypad's keys.
class TestDialerViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listsShowPanesAndMatches();
    void keypadAndItsSlot();
    void blockingARecentCaller();

private:
    void show();
    // The first visible item with this object name, or null when there is none, so a test can
    // check for absence with a plain negation.
    QQuickItem *shown(const QString &objectName) const;
    /// The window's root item: its content and the pop-ups' overlay.
    QQuickItem *top() const
    {
        // A content item without a parent is itself the root, so the search has an item to start
        // from in either case.
        return m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem() : m_window->contentItem();
    }
    void clickOn(QQuickItem *item, bool twice = false);
    QString textOf(const QString &objectName) const;
    /// Whether a visible item shows exactly this text.
    bool showsText(const QString &text) const;
    void saveShot(const QString &name);

    // Each object here is used through raw pointers by later ones: the state objects point to the
    // store and the session, and the window to the state objects. Keep users below what they use,
    // so that destruction in reverse order takes them first.
    std::unique_ptr<SessionFixture> m_fixture;
    std::unique_ptr<DialerListsStore> m_store;
    std::unique_ptr<DialerListsState> m_lists;
    std::unique_ptr<KeypadSlotState> m_slot;
    std::unique_ptr<MacToasts> m_toasts;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Filled by the engine's warnings signal while a window is up; a single entry fails the test
    // in cleanup().
    QList<QQmlError> m_warnings;
};

void TestDialerViews::init()
{
    m_fixture = std::make_unique<SessionFixture>(true);
    m_fixture->signIn(u"tok"_qs);
    StubApiServer &server = m_fixture->server;
    // Three people, of whom 207 is the user's own line, as set on the lists below. With the ring
    // group that follows, the People pane should come to three rows: 204, 206 and 600.
    server.route("GET", u"extension-directory"_qs,
                 StubResponse::data(QJsonArray{directoryJson(u"204"_qs, u"Ann Lee"_qs, true),
                                               directoryJson(u"206"_qs, u"Bo Ray"_qs),
                                               directoryJson(u"207"_qs, u"Own Line"_qs)}));
    server.route("GET", u"tenants/t1/ring-groups"_qs,
                 StubResponse::data(QJsonArray{ringGroupJson(u"600"_qs, u"Support"_qs)}));
    server.route("GET", u"call-history/handled-callers"_qs, StubResponse::data(QJsonArray{}));
    // The history is empty, so a row in the Recent pane can come only from a noteDialed() call in
    // the test.
    server.route(
        "GET", u"call-history"_qs,
        StubResponse::json(
            200,
            QJsonObject{{u"data"_qs, QJsonArray{}},
                        {u"paging"_qs, QJsonObject{{u"page"_qs, 1}, {u"total_items"_qs, 0}, {u"total_pages"_qs, 1}}}}));
    m_store = std::make_unique<DialerListsStore>();
    m_lists = std::make_unique<DialerListsState>();
    m_lists->setStore(m_store.get());
    m_lists->setSession(m_fixture->session.get());
    m_lists->setOwnNumber(u"207"_qs);
    m_slot = std::make_unique<KeypadSlotState>();
    m_slot->setStore(m_store.get());
    m_toasts = std::make_unique<MacToasts>();
    // Qt Test runs the test functions on one object, so the list has to start empty for each of
    // them.
    m_warnings.clear();
}

void TestDialerViews::cleanup()
{
    // The window goes before the engine that made it, and both go before the objects their
    // bindings read.
    m_window.reset();
    m_engine.reset();
    m_slot.reset();
    m_toasts.reset();
    m_lists.reset();
    m_store.reset();
    m_fixture.reset();
    // Stands last because a failing QVERIFY2 returns at once and would skip any reset after it. By
    // now warnings raised while the window was closing are in the list too.
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestDialerViews::show()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(u"qrc:/"_qs);
    // Connected before the component is created, so warnings from its first bindings are caught as
    // well.
    connect(m_engine.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &w) { m_warnings += w; });
    QQmlComponent component(m_engine.get());
    // The window joins the views under test and gathers the keypad's key texts in "keys", which a
    // test can read back as one string. The URL after the source is the name that QML errors give
    // for it.
    component.setData(R"(import QtQuick
import QtQuick.Controls
import Ostrane.Phone
import Ostrane.Dialer
import Ostrane.Ui
ApplicationWindow {
    id: window
    width: 420; height: 720; visible: true
    required property DialerListsState lists
    required property KeypadSlotState slot
    required property MacToasts toasts
    property string keys
    DialerLists { lists: window.lists; toasts: window.toasts; width: parent.width; height: 360 }
    Column {
        y: 370; width: parent.width
        KeypadSlot { slot: window.slot; width: parent.width }
        DialKeypad { width: parent.width; onKey: text => window.keys += text }
    }
})",
                      QUrl(u"qrc:/test/DialerViews.qml"_qs));
    // Required properties must have their values at creation; setting them afterwards would be too
    // late and the creation would fail.
    QObject *made = component.createWithInitialProperties({{u"lists"_qs, QVariant::fromValue(m_lists.get())},
                                                           {u"slot"_qs, QVariant::fromValue(m_slot.get())},
                                                           {u"toasts"_qs, QVariant::fromValue(m_toasts.get())}});
    QVERIFY2(made, qPrintable(component.errorString()));
    // The cast gives null if the root object is not a window, which the next check catches.
    m_window.reset(qobject_cast<QQuickWindow *>(made));
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

QQuickItem *TestDialerViews::shown(const QString &objectName) const
{
    const QList<QQuickItem *> all = everyShown(objectName, top());
    return all.isEmpty() ? nullptr : all.constFirst();
}

void TestDialerViews::clickOn(QQuickItem *item, bool twice)
{
    QVERIFY(item);
    // Simulated clicks take window coordinates, so the item's centre is mapped from its own
    // coordinates to the scene.
    const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    if (twice)
        QTest::mouseDClick(m_window.get(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, at);
}

QString TestDialerViews::textOf(const QString &objectName) const
{
    QQuickItem *item = shown(objectName);
    return item ? item->property("text").toString() : QString();
}

bool TestDialerViews::showsText(const QString &text) const
{
    // Searches level by level from the root. An item without a text property reads as an empty
    // string, so ask for a text that isn't empty or the first visible item would match.
    QList<QQuickItem *> pending{top()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        // Skipping a hidden item skips its children too, which can't be visible without it.
        if (!item->isVisible())
            continue;
        if (item->property("text").toString() == text)
            return true;
        pending += item->childItems();
    }
    return false;
}

void TestDialerViews::saveShot(const QString &name)
{
    QDir().mkpath(u"/tmp/shots"_qs);
    m_window->grabWindow().save(u"/tmp/shots/"_qs + name + u".png"_qs);
}

void TestDialerViews::listsShowPanesAndMatches()
{
    // Noted before the window appears, so the Recent pane has exactly this one row when the load
    // is done.
    m_store->noteDialed(u"4805550123"_qs, u""_qs);
    show();
    // Appearing starts the store's one load, with the own line left out.
    QTRY_VERIFY(m_store->loaded() && !m_store->loading());
    QCOMPARE(m_fixture->server.requestsTo("GET", u"extension-directory"_qs).size(), 1);
    QTRY_COMPARE(everyShown(u"dialerRow"_qs, top()).size(), 1);
    QVERIFY(shown(u"call-4805550123"_qs));
    saveShot(u"dialer-recent"_qs);
    QTRY_VERIFY2(shown(u"olderCalls"_qs), qPrintable(m_warnings.value(0).toString()));

    m_lists->choosePane(u"People"_qs);
    QTRY_COMPARE(everyShown(u"dialerRow"_qs, top()).size(), 3);
    QVERIFY(!shown(u"call-207"_qs));
    QVERIFY(!shown(u"olderCalls"_qs));
    m_lists->setPick(1);
    saveShot(u"dialer-people"_qs);

    // Created after the panes have been set up, so that the counts below start from zero.
    QSignalSpy called(m_lists.get(), &DialerListsState::entryCalled);
    clickOn(shown(u"call-206"_qs));
    QTRY_COMPARE(called.size(), 1);
    QCOMPARE(called[0][0].value<Dialer::Entry>().title, u"Bo Ray"_qs);
    // The first row is 204. A double click is expected to add one call, not two, so the count goes
    // from one to two.
    clickOn(everyShown(u"dialerRow"_qs, top()).constFirst(), true);
    QTRY_COMPARE(called.size(), 2);
    QCOMPARE(called[1][0].value<Dialer::Entry>().number, u"204"_qs);

    m_lists->setText(u"zed"_qs);
    QTRY_COMPARE(textOf(u"dialerEmpty"_qs), u"No one named \u201Czed\u201D"_qs);
    QTRY_COMPARE(everyShown(u"dialerRow"_qs, top()).size(), 0);
    // This letter occurs in names the stub returned, such as "Bo Ray", so the message about no
    // match has to go.
    m_lists->setText(u"a"_qs);
    QTRY_VERIFY(!shown(u"dialerEmpty"_qs));
    saveShot(u"dialer-matches"_qs);
}

void TestDialerViews::keypadAndItsSlot()
{
    show();
    QTRY_VERIFY(m_store->loaded() && !m_store->loading());
    QQuickItem *slot = shown(u"keypadSlot"_qs);
    QVERIFY(slot);
    // The height is the same with and without a match below. The keypad stands under the slot in
    // one column, so a change in height would move the keys while the user types.
    QCOMPARE(slot->height(), 46.0);
    QVERIFY(!shown(u"keypadMoreMatches"_qs));

    m_slot->setText(u"*7"_qs);
    QTRY_VERIFY(shown(u"keypadMatch-*72"_qs));
    QCOMPARE(slot->height(), 46.0);
    // The slot itself shows one match; this opens the list of them all. Nothing was dialed in this
    // test, so the Recent pane adds no rows to the five counted next.
    clickOn(shown(u"keypadMoreMatches"_qs));
    QTRY_COMPARE(everyShown(u"dialerRow"_qs, top()).size(), 5);
    saveShot(u"dialer-keypad-matches"_qs);
    QSignalSpy called(m_slot.get(), &KeypadSlotState::entryCalled);
    clickOn(shown(u"call-*77"_qs));
    QTRY_COMPARE(called.size(), 1);
    QCOMPARE(called[0][0].value<Dialer::Entry>().number, u"*77"_qs);
    // Calling a match also closes the list.
    QTRY_VERIFY(!shown(u"keypadMatches"_qs));

    // Lower-case "bo" finds "Bo Ray". As the single match it can be called from the slot directly,
    // and no button for more is offered.
    m_slot->setText(u"bo"_qs);
    QTRY_VERIFY(shown(u"keypadMatch-206"_qs));
    QVERIFY(!shown(u"keypadMoreMatches"_qs));
    clickOn(shown(u"keypadMatch-206"_qs));
    QTRY_COMPARE(called.size(), 2);

    // Keys report their text; holding "0" reports "+" alone.
    clickOn(shown(u"dial5"_qs));
    clickOn(shown(u"dial#"_qs));
    QQuickItem *zero = shown(u"dial0"_qs);
    const QPoint at = zero->mapToScene(QPointF(zero->width() / 2, zero->height() / 2)).toPoint();
    // Press and release are sent apart to hold the key down. The wait must outlast the key's hold
    // time, or the release would count as a click and report "0".
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, at);
    QTest::qWait(650);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(m_window->property("keys").toString(), u"5#+"_qs);
    QCOMPARE(shown(u"dial1"_qs)->width(), 64.0);
    saveShot(u"dialer-keypad"_qs);
}

void TestDialerViews::blockingARecentCaller()
{
    const QString blocks = u"tenants/t1/blocked-numbers"_qs;
    // Routed before the window opens, so the stub has an answer ready when the block is confirmed.
    m_fixture->server.route("POST", blocks,
                            StubResponse::data(OwnLineReplies::blockedNumber(u"b1"_qs, u"+14805550123"_qs)));
    m_store->noteDialed(u"4805550123"_qs, u""_qs);
    show();
    QTRY_VERIFY(m_store->loaded() && !m_store->loading());
    QTRY_COMPARE(everyShown(u"dialerRow"_qs, top()).size(), 1);

    // The row asks (what its "Block this caller…" does); Cancel closes the question and sends
    // nothing.
    QVERIFY(shown(u"call-4805550123"_qs));
    // Row 0 is the one noted call. Waiting for the confirm button means the question is open
    // before a test clicks in it.
    const auto askFromTheMenu = [this] {
        m_lists->block(0);
        QTRY_VERIFY(shown(u"confirmBlock"_qs));
    };
    askFromTheMenu();
    // The ten digits noted above are held as +14805550123, while the question shows them as (480)
    // 555-0123.
    QCOMPARE(m_lists->blocking(), u"+14805550123"_qs);
    QVERIFY(showsText(u"Block (480) 555-0123?"_qs));
    saveShot(u"dialer-block-alert"_qs);
    clickOn(shown(u"cancelBlock"_qs));
    QTRY_VERIFY(!shown(u"confirmBlock"_qs));
    QCOMPARE(m_lists->blocking(), QString());
    QCOMPARE(m_fixture->server.requestsTo("POST", blocks).size(), 0);

    // Block: the number goes out in its full form and the toast names it.
    askFromTheMenu();
    clickOn(shown(u"confirmBlock"_qs));
    QTRY_COMPARE(m_toasts->message(), u"(480) 555-0123 is blocked."_qs);
    // An exact comparison works because QJsonObject writes its keys in sorted order. If no request
    // had come, value(0) would give an empty one and the comparison would fail without reading
    // past the end.
    QCOMPARE(m_fixture->server.requestsTo("POST", blocks).value(0).body,
             QByteArray(R"({"note":null,"phone_number":"+14805550123","spam":false})"));
    QTRY_VERIFY(!shown(u"confirmBlock"_qs));
    QCOMPARE(m_lists->blocking(), QString());
}

// The test class is declared in this source file, so the moc output included below must follow it.
OSTRANE_TEST_MAIN(TestDialerViews)
#include "tst_DialerViews.moc"
