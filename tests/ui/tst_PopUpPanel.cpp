/*
 * Drives pop-up controls with synthetic clicks and keys in a window built from inline QML, then
 * checks the panel that opened and the values the QML handlers recorded. QtTest runs init() before
 * a test function and cleanup() after it, so a test starts with a new engine, a new window and an
 * empty pick list. A test clicks a control, takes the menu's own window from PopUpPanel::current()
 * and sends keys there, not to the main window. That current panel is static state shared between
 * tests, which is why cleanup() closes one left open. Outcomes are read from the root properties
 * picked, ring and otherClicks.
 */
#include "support/TestRegistry.h"
#include "ui/popup/PopUpMenuModel.h"
#include "ui/popup/PopUpPanel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;

namespace {

/// Items made by a Repeater have no QObject parent: search the visual tree.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    // The root itself can match, and the search is depth first, so with duplicate names the one in
    // the earlier branch wins. The result is null when nothing matches.
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

/// The pop-up controls in a real (offscreen) window: opening, placing, keys, clicks outside,
/// and closing for every reason the menu closes.
class TestPopUpPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void opensBelowAtLeastAsWideAsTheControl();
    void keysChooseAndReturnTheKeyboard();
    void clickOnTheControlOnlyCloses();
    void clickElsewhereClosesAndGoesOn();
    void secondMenuClosesTheFirst();
    void windowChangesClose();
    void choiceMenuRunsActions();
    void actionMenuRowsAreCommands();

private:
    // Searches QObject children, which reaches the controls declared in the QML; menu rows need
    // findItem() instead. The name must exist, because click() dereferences the result.
    QQuickItem *item(const QString &name) const { return m_window->findChild<QQuickItem *>(name); }
    void click(QQuickItem *target)
    {
        // mouseClick() wants window coordinates, so the item's centre is mapped to the scene. For
        // "filter" at 300,300 with size 80 by 28, the local centre 40,14 becomes 340,314.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }

    // Declared before m_root so that, even without cleanup(), the objects are destroyed before the
    // engine that runs their bindings.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    // Not owned: it is m_root seen as a window, and it dangles once cleanup() has reset m_root.
    QQuickWindow *m_window = nullptr;
};

void TestPopUpPanel::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    // Lets "import Ostrane.Ui" resolve to the module compiled into the resources.
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(m_engine.get());
    // The "ringTime" selection is bound to ring, and onChosen writes ring, so a choice comes back
    // as the new selectedTitle. Its value 3 is disabled to give the keys a row to skip. Handlers
    // append to picked, which therefore keeps the order of choices and commands as well as their
    // values.
    component.setData(R"(
        import QtQuick
        import Ostrane.Ui
        Window {
            width: 600; height: 400; visible: true
            y: Screen.desktopAvailableHeight - height // low on the screen: menus low down open upwards
            property var picked: []
            property var ring: 4
            property int otherClicks: 0
            PopUpButton {
                objectName: "ringTime"; x: 20; y: 20
                name: "Ring time"
                choices: [2, 3, 4, 5].map(n => ({ value: n, title: n + " rings", disabled: n === 3 }))
                selection: ring
                onChosen: value => { picked.push(value); ring = value }
            }
            PopUpButton {
                objectName: "second"; x: 300; y: 20
                name: "Second"
                choices: [{ value: "a", title: "Apple" }]
            }
            PillButton { objectName: "other"; x: 20; y: 300; text: "Other"; onClicked: otherClicks++ }
            ChoicePopUp {
                objectName: "filter"; x: 300; y: 300; width: 80; height: 28
                name: "Filter"
                choices: [{ value: "all", title: "All" }]
                actions: [{ title: "Clear filters", identifier: "clearFilters", perform: () => picked.push("cleared") }]
                note: "Filters apply to this list."
                onChoose: value => picked.push(value)
            }
            property bool canDelete: false
            ActionMenu {
                objectName: "more"; x: 150; y: 20
                title: "More"
                items: [
                    { title: "Edit…", identifier: "edit", perform: () => picked.push("edit") },
                    { title: "Archive", identifier: "archive", enabled: false, perform: () => picked.push("archive") },
                    { title: "Delete…", identifier: "delete", enabled: canDelete, danger: true, divider: true,
                      perform: () => picked.push("delete") }
                ]
            }
            ActionMenu { objectName: "empty"; x: 150; y: 100; title: "Nothing" }
        })",
                      QUrl());
    // Checked before create() so that a QML mistake is reported with its own message instead of as
    // a null root.
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    m_root.reset(component.create());
    m_window = qobject_cast<QQuickWindow *>(m_root.get());
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Key tests depend on which window is active, so the main window must be active before a menu
    // takes that from it and is expected to give it back.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestPopUpPanel::cleanup()
{
    // The panel goes first, while the control and window it was opened from still exist.
    if (PopUpPanel::current())
        PopUpPanel::current()->close();
    m_root.reset();
    m_engine.reset();
    // Deletions put off with deleteLater() would otherwise wait for an event loop and could run in
    // the middle of the next test. A null receiver means the events of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestPopUpPanel::opensBelowAtLeastAsWideAsTheControl()
{
    QQuickItem *button = item(QStringLiteral("ringTime"));
    // The title is looked up from the value: ring starts at 4, whose choice is titled "4 rings".
    QCOMPARE(button->property("selectedTitle").toString(), QStringLiteral("4 rings"));
    click(button);
    PopUpPanel *panel = PopUpPanel::current();
    QVERIFY(panel);
    QVERIFY(button->property("menuOpen").toBool());
    QQuickWindow *menu = panel->window();
    QVERIFY(QTest::qWaitForWindowActive(menu));
    const QPointF buttonOnScreen = button->mapToGlobal(QPointF(0, 0));
    QCOMPARE(menu->x(), qRound(buttonOnScreen.x()));
    // The menu starts 4 pixels under the control's bottom edge: a control whose bottom is at
    // screen y 340 gets a menu at 344.
    QCOMPARE(menu->y(), qRound(buttonOnScreen.y() + button->height() + 4));
    QVERIFY(menu->width() >= button->width());
    // value(0) gives null for an empty list where indexing would be out of bounds, so the check
    // below fails cleanly.
    auto *view = menu->contentItem()->childItems().value(0);
    QVERIFY(view);
    QCOMPARE(view->objectName(), QStringLiteral("popUpMenu"));
    // A disabled choice still gets a row. Without an identifier, a row is found by its title.
    QVERIFY(findItem(view, QStringLiteral("3 rings")));
}

void TestPopUpPanel::keysChooseAndReturnTheKeyboard()
{
    click(item(QStringLiteral("ringTime")));
    QQuickWindow *menu = PopUpPanel::current()->window();
    QVERIFY(QTest::qWaitForWindowActive(menu));
    QTest::keyClick(menu, Qt::Key_Tab); // not the menu's: standard handling, menu stays
    QVERIFY(PopUpPanel::current());
    // The first Down goes to the top row rather than on from the selected 4; starting from the
    // selection would lead to 5 and the final pick would not be 4.
    QTest::keyClick(menu, Qt::Key_Down); // 2 rings
    QTest::keyClick(menu, Qt::Key_Down); // 3 rings is disabled: 4 rings
    QTest::keyClick(menu, Qt::Key_Return);
    QVERIFY(!PopUpPanel::current());
    QCOMPARE(m_root->property("picked").toList(), QVariantList{4}); // the same value still reports
    QVERIFY(QTest::qWaitForWindowActive(m_window));

    click(item(QStringLiteral("ringTime")));
    menu = PopUpPanel::current()->window();
    // Typing a character moves to the row whose title starts with it, "5 rings", and does not
    // choose yet; Space does that.
    QTest::keyClick(menu, Qt::Key_5);
    QTest::keyClick(menu, Qt::Key_Space);
    QCOMPARE(m_root->property("ring").toInt(), 5);
    QCOMPARE(item(QStringLiteral("ringTime"))->property("selectedTitle").toString(), QStringLiteral("5 rings"));

    click(item(QStringLiteral("ringTime")));
    QTest::keyClick(PopUpPanel::current()->window(), Qt::Key_Escape);
    QVERIFY(!PopUpPanel::current());
    // Escape leaves the earlier choice of 5 in place.
    QCOMPARE(m_root->property("ring").toInt(), 5);
}

void TestPopUpPanel::clickOnTheControlOnlyCloses()
{
    QQuickItem *button = item(QStringLiteral("ringTime"));
    click(button);
    QVERIFY(PopUpPanel::current());
    // The press that closes the menu must not also count as a new press on the control, or the
    // menu would reopen at once and current() would not be null.
    click(button);
    QVERIFY(!PopUpPanel::current());
    QVERIFY(!button->property("menuOpen").toBool());
    click(button); // and the next press opens it again
    QVERIFY(PopUpPanel::current());
}

void TestPopUpPanel::clickElsewhereClosesAndGoesOn()
{
    click(item(QStringLiteral("ringTime")));
    QVERIFY(PopUpPanel::current());
    click(item(QStringLiteral("other")));
    QVERIFY(!PopUpPanel::current());
    // The click that closed the menu is also delivered to the button under it; were it swallowed,
    // the count would still be 0.
    QCOMPARE(m_root->property("otherClicks").toInt(), 1);
}

void TestPopUpPanel::secondMenuClosesTheFirst()
{
    click(item(QStringLiteral("ringTime")));
    // Held weakly because a closed panel deletes itself, possibly before the checks below.
    QPointer<PopUpPanel> first = PopUpPanel::current();
    click(item(QStringLiteral("second")));
    QVERIFY(PopUpPanel::current());
    QVERIFY(PopUpPanel::current() != first);
    // Any one of three signs is enough: the control's flag is down, the panel is gone, or it still
    // exists but is closed. The null test stands before isOpen() so a deleted panel is not
    // dereferenced.
    QVERIFY(!item(QStringLiteral("ringTime"))->property("menuOpen").toBool() || !first || !first->isOpen());
    QVERIFY(item(QStringLiteral("second"))->property("menuOpen").toBool());
}

void TestPopUpPanel::windowChangesClose()
{
    click(item(QStringLiteral("ringTime")));
    QVERIFY(PopUpPanel::current());
    m_window->resize(640, 420);
    // Window geometry changes may arrive through events, so the check is retried while the event
    // loop runs.
    QTRY_VERIFY(!PopUpPanel::current());

    click(item(QStringLiteral("ringTime")));
    QVERIFY(PopUpPanel::current());
    m_window->setX(m_window->x() + 10);
    QTRY_VERIFY(!PopUpPanel::current());

    click(item(QStringLiteral("ringTime")));
    QPointer<PopUpPanel> panel = PopUpPanel::current();
    panel->close();
    // The panel outlives its first close() because its deletion is deferred, so this second call
    // still reaches a live object.
    panel->close(); // closing twice does nothing the second time
    QVERIFY(!PopUpPanel::current());
    QTRY_VERIFY(!panel); // and the closed panel goes away
}

void TestPopUpPanel::choiceMenuRunsActions()
{
    click(item(QStringLiteral("filter")));
    QQuickWindow *menu = PopUpPanel::current()->window();
    auto *view = menu->contentItem()->childItems().value(0);
    QVERIFY(findItem(view, QStringLiteral("clearFilters")));
    // Nothing is highlighted yet, so Up enters the list from its end, past "All".
    QTest::keyClick(menu, Qt::Key_Up); // the last navigable row is the action
    QTest::keyClick(menu, Qt::Key_Return);
    // Only the action's own function ran: had the row also been reported through onChoose, picked
    // would hold a second entry.
    QCOMPARE(m_root->property("picked").toList(), QVariantList{QStringLiteral("cleared")});

    // A menu near the bottom of the screen opens above its control.
    auto *filter = item(QStringLiteral("filter"));
    QVERIFY(!filter->property("menuOpen").toBool());
    click(filter);
    QVERIFY(PopUpPanel::current());
    menu = PopUpPanel::current()->window();
    // The window sits at the bottom of the available screen and the control ends at 328 of its 400
    // pixels, leaving 72 below. The menu's bottom edge then keeps the same 4 pixel gap, this time
    // above the control's top.
    QCOMPARE(menu->y() + menu->height(), qRound(filter->mapToGlobal(QPointF(0, 0)).y()) - 4);
}

void TestPopUpPanel::actionMenuRowsAreCommands()
{
    // Reads the model of the menu open at the time of the call, so a panel must be open, and a
    // call after reopening sees the new rows.
    const auto rowsShown = [] {
        auto *view = PopUpPanel::current()->window()->contentItem()->childItems().value(0);
        return view->property("model").value<PopUpMenuModel *>()->rowList();
    };
    // In order, a disabled one greyed, the destructive one after its divider; no check marks and
    // no divider over the first row.
    click(item(QStringLiteral("more")));
    QVERIFY(PopUpPanel::current());
    QVariantList rows = rowsShown();
    QCOMPARE(rows.size(), 3);
    // Identifier, disabled, danger, divider. "edit" sets no enabled value and counts as enabled;
    // "delete" is disabled because canDelete starts false.
    const QList<std::tuple<QString, bool, bool, bool>> expected{{QStringLiteral("edit"), false, false, false},
                                                                {QStringLiteral("archive"), true, false, false},
                                                                {QStringLiteral("delete"), true, true, true}};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariantMap row = rows[i].toMap();
        const auto &[identifier, disabled, danger, divider] = expected[i];
        QCOMPARE(row.value(QStringLiteral("identifier")).toString(), identifier);
        QCOMPARE(row.value(QStringLiteral("disabled")).toBool(), disabled);
        QCOMPARE(row.value(QStringLiteral("danger")).toBool(), danger);
        QCOMPARE(row.value(QStringLiteral("dividerAbove")).toBool(), divider);
        QCOMPARE(row.value(QStringLiteral("chosen")).toBool(), false);
    }
    // The keys pass over the disabled rows; a disabled row's click does nothing.
    QQuickWindow *menu = PopUpPanel::current()->window();
    QTest::keyClick(menu, Qt::Key_Down);
    // "Edit…" is the only enabled row, so the second Down finds no other row to land on and Return
    // still runs "edit".
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QVERIFY(!PopUpPanel::current());
    QCOMPARE(m_root->property("picked").toList(), QVariantList{QStringLiteral("edit")});

    // Enabled later: the menu opened after the change offers it, typed to by its first letter.
    m_root->setProperty("canDelete", true);
    click(item(QStringLiteral("more")));
    QTRY_VERIFY(PopUpPanel::current());
    QVERIFY(rowsShown().at(2).toMap().value(QStringLiteral("danger")).toBool());
    // "Delete…" is the only title starting with D. Typing can reach it now because canDelete has
    // enabled the row.
    QTest::keyClick(PopUpPanel::current()->window(), Qt::Key_D);
    QTest::keyClick(PopUpPanel::current()->window(), Qt::Key_Return);
    // picked still holds the earlier "edit". The extra parentheses keep the macro from splitting
    // the list at its comma.
    QCOMPARE(m_root->property("picked").toList(), (QVariantList{QStringLiteral("edit"), QStringLiteral("delete")}));

    // A menu of no commands does not open.
    click(item(QStringLiteral("empty")));
    QVERIFY(!PopUpPanel::current());
}

OSTRANE_TEST_MAIN(TestPopUpPanel)
#include "tst_PopUpPanel.moc"
