/*
 * Drives the pop-up menu's model directly, with no window: keys, typed text and pointer calls go
 * in, and the lit row, the order of callbacks and the heading and divider answers come out. Most
 * tests build their rows from short strings through one helper, which makes a row's id equal to
 * its position, so expected ids can be read off the list. Typing runs on a clock the test sets
 * itself. Two further parts check how choices and actions become rows, and where the menu is
 * placed beside its anchor.
 */
#include "support/TestRegistry.h"
#include "ui/popup/ChoiceMenu.h"
#include "ui/popup/PopUpMenuModel.h"
#include "ui/popup/PopUpPlacement.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using Key = PopUpMenuModel::Key;
using Row = PopUpMenuModel::Row;

namespace {

/// Rows from a compact description: "Mobile", "-Desk" (disabled), "!Add…" (action row).
QList<Row> rowsFrom(const QStringList &titles, QStringList *performed = nullptr)
{
    QList<Row> rows;
    for (const QString &spec : titles) {
        Row row;
        // The id is the index in the list, so tests use the two interchangeably.
        row.id = int(rows.size());
        // Only one leading mark is read, so a row built here is never both disabled and an action.
        row.disabled = spec.startsWith(QLatin1Char('-'));
        row.action = spec.startsWith(QLatin1Char('!'));
        // Drops the mark: "-Desk" becomes a disabled row titled "Desk".
        row.title = (row.disabled || row.action) ? spec.mid(1) : spec;
        row.identifier = row.title;
        // The title is copied into the callback, but the list is held by pointer and must outlive
        // the rows. Without a list, performing a row does nothing.
        row.perform = [performed, title = row.title] {
            if (performed)
                *performed << title;
        };
        rows << row;
    }
    return rows;
}

} // namespace

class TestPopUpMenuModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arrowsWrapAndSkipDisabled_data();
    void arrowsWrapAndSkipDisabled();
    void returnClosesThenPerforms();
    void typingSelects_data();
    void typingSelects();
    void qtKeysMapOntoTheMenuKeys_data();
    void qtKeysMapOntoTheMenuKeys();
    void headingsAndDivider();
    void pointerMovesTheSameHighlight();
    void choiceRows();
    void placement_data();
    void placement();
};

void TestPopUpMenuModel::arrowsWrapAndSkipDisabled_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("start"); // -1: nothing lit
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("lit");
    // By id, 0 and 2 are disabled, which leaves 1, 3 and 4 for the arrows. The action row counts
    // as navigable.
    const QStringList mixed{QStringLiteral("-Off"), QStringLiteral("Mobile"), QStringLiteral("-Desk"),
                            QStringLiteral("Office"), QStringLiteral("!Add…")};
    QTest::newRow("down from nothing: first navigable") << mixed << -1 << true << 1;
    QTest::newRow("up from nothing: last, an action row") << mixed << -1 << false << 4;
    QTest::newRow("down skips a disabled row") << mixed << 1 << true << 3;
    QTest::newRow("down on the last wraps to the first") << mixed << 4 << true << 1;
    QTest::newRow("up on the first wraps to the last") << mixed << 1 << false << 4;
    // A highlight outside the navigable rows is treated like none at all: down goes to the first,
    // 1, and not to the next one below, 3.
    QTest::newRow("lit on a row that is not navigable: down") << mixed << 2 << true << 1;
    QTest::newRow("lit on a row that is not navigable: up") << mixed << 2 << false << 4;
    QTest::newRow("no rows") << QStringList() << -1 << true << -1;
    QTest::newRow("every row disabled") << QStringList{QStringLiteral("-A"), QStringLiteral("-B")} << -1 << false << -1;
}

void TestPopUpMenuModel::arrowsWrapAndSkipDisabled()
{
    QFETCH(QStringList, titles);
    QFETCH(int, start);
    QFETCH(bool, down);
    QFETCH(int, lit);
    PopUpMenuModel model(QStringLiteral("Line"), rowsFrom(titles), std::nullopt);
    // With -1 the model is left untouched, so these rows also check that a new menu has nothing
    // lit.
    if (start >= 0)
        model.setLit(start);
    // An arrow is consumed even when there is no row to move to.
    QVERIFY(model.handleKey(down ? Key::Down : Key::Up, {}));
    QCOMPARE(model.litId(), lit);
}

void TestPopUpMenuModel::returnClosesThenPerforms()
{
    QStringList events;
    PopUpMenuModel model(QStringLiteral("Line"), rowsFrom({QStringLiteral("Mobile"), QStringLiteral("-Desk")}, &events),
                         std::nullopt);
    // Closing writes to the same list as the rows do, so the list shows which came first.
    model.setClose([&] { events << QStringLiteral("closed"); });

    for (Key key : {Key::Return, Key::Enter, Key::Space})
        QVERIFY(model.handleKey(key, {})); // nothing lit: consumed, menu stays open
    QVERIFY(events.isEmpty());

    model.setLit(1); // a disabled row is never chosen
    QVERIFY(model.handleKey(Key::Return, {}));
    QVERIFY(events.isEmpty());

    model.setLit(0);
    QVERIFY(model.handleKey(Key::Space, {}));
    // The order matters: the menu is closed before the chosen row's action runs.
    QCOMPARE(events, (QStringList{QStringLiteral("closed"), QStringLiteral("Mobile")}));

    QVERIFY(model.handleKey(Key::Escape, {}));
    // The last entry was "Mobile", so a "closed" at the end can only come from Escape, which
    // performs no row.
    QCOMPARE(events.last(), QStringLiteral("closed"));
}

void TestPopUpMenuModel::typingSelects_data()
{
    QTest::addColumn<QStringList>("keys"); // characters typed, in order
    // Needs one entry for each key, as the test reads both lists with the same index.
    QTest::addColumn<QList<int>>("gapsMs"); // pause before each key
    QTest::addColumn<int>("lit");
    QTest::addColumn<bool>("lastConsumed");
    QTest::newRow("ignores case") << QStringList{QStringLiteral("m"), QStringLiteral("O"), QStringLiteral("b")}
                                  << QList<int>{0, 100, 100} << 1 << true;
    // At 999 ms the letters still join to "ab", which finds Absent, id 3. A lone "b" would have
    // found Beacon, id 4.
    QTest::newRow("a then b quickly: ab")
        << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QList<int>{0, 999} << 3 << true;
    // At exactly 1000 ms the typed text starts afresh, so "b" alone finds Beacon, id 4.
    QTest::newRow("b a second after a: b")
        << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QList<int>{0, 1000} << 4 << true;
    // "m" lights Mobile, id 1. "mz" matches nothing, yet the key is still consumed and the
    // highlight stays.
    QTest::newRow("no match keeps the highlight")
        << QStringList{QStringLiteral("m"), QStringLiteral("z")} << QList<int>{0, 10} << 1 << true;
    // Both Desk, disabled, and the action "Dial a code…" begin with d. Neither is lit, but the
    // letter is consumed.
    QTest::newRow("never a disabled or action row") << QStringList{QStringLiteral("d")} << QList<int>{0} << -1 << true;
    QTest::newRow("a hyphen is not consumed") << QStringList{QStringLiteral("-")} << QList<int>{0} << -1 << false;
    QTest::newRow("a tab is not consumed") << QStringList{QStringLiteral("\t")} << QList<int>{0} << -1 << false;
    QTest::newRow("no characters") << QStringList{QString()} << QList<int>{0} << -1 << false;
    QTest::newRow("digits select") << QStringList{QStringLiteral("2")} << QList<int>{0} << 6 << true;
}

void TestPopUpMenuModel::typingSelects()
{
    QFETCH(QStringList, keys);
    QFETCH(QList<int>, gapsMs);
    QFETCH(int, lit);
    QFETCH(bool, lastConsumed);
    PopUpMenuModel model(
        QStringLiteral("Ringtone"),
        rowsFrom({QStringLiteral("Apex"), QStringLiteral("Mobile"), QStringLiteral("-Desk"), QStringLiteral("Absent"),
                  QStringLiteral("Beacon"), QStringLiteral("!Dial a code…"), QStringLiteral("2 rings")}),
        std::nullopt);
    QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    // Captured by reference, so the model sees each step the loop makes. The variable must outlive
    // the model's use of the clock.
    model.setClock([&now] { return now; });
    bool consumed = false;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Time moves before the key is sent, so each gap is the pause ahead of its own key.
        now = now.addMSecs(gapsMs[i]);
        // Overwritten on each pass: only the answer to the last key is compared.
        consumed = model.handleKey(Key::Other, keys[i]);
    }
    QCOMPARE(consumed, lastConsumed);
    QCOMPARE(model.litId(), lit);
}

void TestPopUpMenuModel::qtKeysMapOntoTheMenuKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lit");
    QTest::newRow("down") << int(Qt::Key_Down) << QString() << 0;
    QTest::newRow("up") << int(Qt::Key_Up) << QString() << 1;
    QTest::newRow("letter") << int(Qt::Key_B) << QStringLiteral("b") << 1;
    QTest::newRow("shifted letter") << int(Qt::Key_B) << QStringLiteral("B") << 1;
    // With Control held, the text is a control character that matches no title, so the letter has
    // to come from the key code: B finds Beta, id 1.
    QTest::newRow("letter with Control: the key's letter") << int(Qt::Key_B) << QStringLiteral("\x02") << 1;
    QTest::newRow("non-ASCII letter") << int(Qt::Key_Eacute) << QStringLiteral("é") << 2;
}

void TestPopUpMenuModel::qtKeysMapOntoTheMenuKeys()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, lit);
    PopUpMenuModel model(QStringLiteral("Menu"),
                         rowsFrom({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Été")}),
                         std::nullopt);
    // Starts on the last row, so Down has to wrap to 0 and Up goes to 1.
    model.setLit(2);
    QVERIFY(model.handleQtKey(key, text));
    QCOMPARE(model.litId(), lit);
}

void TestPopUpMenuModel::headingsAndDivider()
{
    QList<Row> rows = rowsFrom({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                QStringLiteral("E"), QStringLiteral("!Add"), QStringLiteral("!Edit")});
    rows[0].section = QStringLiteral("Lines");
    rows[1].section = QStringLiteral("Lines");
    rows[3].section = QStringLiteral("Lines"); // after a row without a section: heading again
    rows[4].section = QStringLiteral("Groups");
    rows[0].divider = true; // nothing to set apart above the first row
    // Row 2 asks for its divider. Row 5 gets one without asking, as the first action row, and row
    // 6 gets none because it follows another action.
    rows[2].divider = true;
    const PopUpMenuModel model(QStringLiteral("Menu"), rows, QStringLiteral("A note"));
    // A heading appears where a row has a section that differs from the row before. Row 1 repeats
    // "Lines" and gets none, while row 4 changes to "Groups" and gets one.
    const QList<bool> headings{true, false, false, true, true, false, false};
    for (int id = 0; id < rows.size(); ++id) {
        QCOMPARE(model.headingAbove(id), headings[id]);
        QCOMPARE(model.dividerAbove(id), id == 2 || id == 5); // the row that asks, and the first action row
    }
    QVERIFY(model.hasNote());
    QVERIFY(!model.scrolls());
    // Fourteen rows are the most that fit without scrolling; the fifteenth turns it on.
    QCOMPARE(PopUpMenuModel(QString(), rowsFrom(QStringList(14, QStringLiteral("x"))), std::nullopt).scrolls(), false);
    QCOMPARE(PopUpMenuModel(QString(), rowsFrom(QStringList(15, QStringLiteral("x"))), std::nullopt).scrolls(), true);
}

void TestPopUpMenuModel::pointerMovesTheSameHighlight()
{
    QStringList events;
    PopUpMenuModel model(QStringLiteral("Menu"), rowsFrom({QStringLiteral("A"), QStringLiteral("-B")}, &events),
                         std::nullopt);
    QSignalSpy litChanged(&model, &PopUpMenuModel::litChanged);
    // Row 1 is disabled, so hovering over it lights nothing and emits nothing.
    model.hover(1);
    QCOMPARE(model.litId(), -1);
    model.hover(0);
    model.hover(0);
    // Only the first hover over row 0 changes the highlight. Repeating it must not notify again.
    QCOMPARE(litChanged.size(), 1);
    model.choose(1);
    QVERIFY(events.isEmpty());
    // No close callback was set on this model, and choosing still performs the row.
    model.choose(0);
    QCOMPARE(events, QStringList{QStringLiteral("A")});
}

void TestPopUpMenuModel::choiceRows()
{
    QList<QVariant> chosen;
    // The braces give value, title, section, disabled and divider, in that order. 3.0 and 3 differ
    // in type on purpose: QVariant compares numbers by value, so both match a current value of 3.
    const QList<PopUpChoice> choices{{QVariant(2), QStringLiteral("2 rings"), std::nullopt, false},
                                     {QVariant(3.0), QStringLiteral("3 rings"), QStringLiteral("Longer"), true},
                                     {QVariant(3), QStringLiteral("Three again"), std::nullopt, false, true}};
    bool added = false;
    const QList<PopUpAction> actions{{QStringLiteral("Add…"), QStringLiteral("addLine"), [&] { added = true; }}};
    // The actions follow the choices and the ids run on, so three choices take 0 to 2 and the
    // action takes 3.
    const auto rows = ChoiceMenu::rows(choices, QVariant(3), actions, [&](const QVariant &v) { chosen << v; });
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].identifier, QStringLiteral("2 rings"));
    QVERIFY(!rows[0].chosen);
    QVERIFY(rows[1].chosen && rows[1].disabled); // a disabled current value still shows its check mark
    QCOMPARE(rows[1].section, std::optional(QStringLiteral("Longer")));
    QVERIFY(rows[2].chosen); // equal values both show the check mark
    QVERIFY(rows[2].divider && !rows[1].divider);
    QCOMPARE(rows[3].id, 3);
    QVERIFY(rows[3].action && !rows[3].chosen);
    QCOMPARE(rows[3].identifier, QStringLiteral("addLine"));
    rows[2].perform();
    rows[3].perform();
    // A choice passes its own value to the shared callback. An action calls only its own function,
    // so the list holds a single entry.
    QCOMPARE(chosen, QList<QVariant>{QVariant(3)});
    QVERIFY(added);

    // Two choices equal 3, and the first in the list supplies the title.
    QCOMPARE(PopUpChoice::selectedTitle(choices, QVariant(3)), QStringLiteral("3 rings"));
    // A value that no choice has gives an empty title.
    QCOMPARE(PopUpChoice::selectedTitle(choices, QVariant(9)), QString());
    // An invalid QVariant equals none of the choices, so nothing is checked. The empty callback is
    // acceptable here because no row is performed.
    const auto none = ChoiceMenu::rows(choices, QVariant(), {}, {});
    QVERIFY(std::none_of(none.begin(), none.end(), [](const Row &row) { return row.chosen; }));

    // From QML: `divider` is read like `disabled`, off unless given.
    QVERIFY(PopUpChoice::fromVariant(
                QVariantMap{{QStringLiteral("title"), QStringLiteral("B")}, {QStringLiteral("divider"), true}})
                .divider);
    QVERIFY(!PopUpChoice::fromVariant(QVariantMap{{QStringLiteral("title"), QStringLiteral("A")}}).divider);
}

void TestPopUpMenuModel::placement_data()
{
    QTest::addColumn<QRectF>("anchor");
    QTest::addColumn<QPointF>("at");
    // Matches the menu size used in placement(), on which the expected points below depend.
    const QSizeF size(200, 100);
    Q_UNUSED(size)
    QTest::newRow("below, 4 points") << QRectF(100, 100, 120, 28) << QPointF(100, 132);
    // Below, the menu would run from 932 to 1032, past the bottom at 1000. Above, its top is 900 -
    // 4 - 100 = 796.
    QTest::newRow("near the bottom: above, 4 points") << QRectF(100, 900, 120, 28) << QPointF(100, 796);
    // The menu keeps 4 points from the right edge: 1800 - 200 - 4 = 1596.
    QTest::newRow("near the right edge: pushed left") << QRectF(1700, 100, 120, 28) << QPointF(1596, 132);
    // The same margin holds on the left, so an anchor at -50 gives 4.
    QTest::newRow("near the left edge: pushed right") << QRectF(-50, 100, 120, 28) << QPointF(4, 132);
}

void TestPopUpMenuModel::placement()
{
    QFETCH(QRectF, anchor);
    QFETCH(QPointF, at);
    QCOMPARE(placePopUp(anchor, QRectF(0, 0, 1800, 1000), QSizeF(200, 100)), at);
    // A visible area narrower than the menu: the right-hand limit wins.
    QCOMPARE(placePopUp(QRectF(10, 10, 20, 20), QRectF(0, 0, 150, 1000), QSizeF(200, 100)).x(), -54.0);
}

// As the test class is defined in this source file, its moc output has to be included here too.
OSTRANE_TEST_MAIN(TestPopUpMenuModel)
#include "tst_PopUpMenuModel.moc"
