/*
 * Checks a CallFilterBar joined to a real CallHistoryStore, with no server. The tests set the
 * store's options and query or choose through the bar, then read the bar's wording and menus, or
 * the store's query, to see the effect. The bar's clock is set by hand, so the date cases do not
 * depend on the day they run.
 */
#include "calls/filters/CallFilterBar.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;

namespace {

// Keeps the menu's order, so a comparison checks the order of the choices as well as their words.
QStringList titles(const QVariantList &choices)
{
    QStringList out;
    for (const QVariant &choice : choices)
        out.append(choice.toMap().value(u"title"_qs).toString());
    return out;
}

/// Extension lines written "number|name".
CallOptions optionsWith(const QStringList &lines)
{
    CallOptions options;
    options.timezone = u"UTC"_qs;
    // "104|" gives the number 104 with an empty name, the case of a line nobody has named.
    for (const QString &line : lines)
        options.extensions.append({line.section(u'|', 0, 0), line.section(u'|', 1)});
    return options;
}

QDateTime at(int year, int month, int day)
{
    // The zone matches the one in optionsWith, so the date given here is also the day in the
    // account's time zone.
    return QDateTime(QDate(year, month, day), QTime(15, 0), QTimeZone::utc());
}

} // namespace

/// What the filter chips of the Calls screen say and offer, and what "Clear" keeps.
class TestCallFilterBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void dateWording_data();
    void dateWording();
    void extensionWording_data();
    void extensionWording();
    void directionAndThrough();
    void clearKeepsTheRest();

private:
    std::unique_ptr<CallHistoryStore> m_store;
    std::unique_ptr<CallFilterBar> m_bar;
};

// Qt Test calls this before each test function and each data row, so no choice carries over from
// one case to the next.
void TestCallFilterBar::init()
{
    m_store = std::make_unique<CallHistoryStore>();
    // No extension lines to begin with; directionAndThrough relies on this when it expects
    // "Internal" to be left out.
    m_store->setOptions(optionsWith({}));
    m_bar = std::make_unique<CallFilterBar>();
    m_bar->setStore(m_store.get());
}

void TestCallFilterBar::dateWording_data()
{
    QTest::addColumn<QDateTime>("chosenOn");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QDateTime>("viewedAt");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("chosen");
    // 7 January 2030 is a Monday.
    QTest::newRow("today") << at(2030, 1, 9) << u"today"_qs << at(2030, 1, 9) << u"today"_qs << u"Today"_qs;
    // The choice keeps its dates, not its name: 9 January, picked as "today", is yesterday once
    // the clock says the 10th.
    QTest::newRow("today, the next day") << at(2030, 1, 9) << u"today"_qs << at(2030, 1, 10) << u"yesterday"_qs
                                         << u"Yesterday"_qs;
    QTest::newRow("today, two days on: a range of its own")
        << at(2030, 1, 9) << u"today"_qs << at(2030, 1, 11) << u"custom"_qs << QString();
    // On a Monday the week so far is that one day, the same range as "today", and the shorter name
    // wins. The 1st of a month works the same way.
    QTest::newRow("this week on a Monday")
        << at(2030, 1, 7) << u"thisWeek"_qs << at(2030, 1, 7) << u"today"_qs << u"Today"_qs;
    QTest::newRow("this month on the 1st")
        << at(2030, 3, 1) << u"thisMonth"_qs << at(2030, 3, 1) << u"today"_qs << u"Today"_qs;
    QTest::newRow("no dates") << at(2030, 1, 9) << u"all"_qs << at(2030, 1, 9) << u"all"_qs << QString();
}

void TestCallFilterBar::dateWording()
{
    QFETCH(QDateTime, chosenOn);
    QFETCH(QString, preset);
    QFETCH(QDateTime, viewedAt);
    QFETCH(QString, key);
    QFETCH(QString, chosen);
    // The clock must be set before the choice, since the preset is turned into dates by it. Moving
    // it afterwards changes only how those dates are worded.
    m_bar->setNow(chosenOn);
    m_bar->chooseDate(preset);
    m_bar->setNow(viewedAt);
    QCOMPARE(m_bar->dateKey(), key);
    const QStringList offered = titles(m_bar->dateChoices());
    // "All dates" only while a date filter is set; a range of its own ends the menu, titled as
    // the chip names it.
    QCOMPARE(offered.first() == u"All dates", key != u"all");
    // The wording of a custom range is not fixed here, only that there is one and that the menu
    // ends with it; the row's `chosen` is not used.
    if (key == u"custom") {
        QVERIFY(!m_bar->dateChosen().isEmpty());
        QCOMPARE(offered.last(), m_bar->dateChosen());
    } else {
        QCOMPARE(m_bar->dateChosen(), chosen);
        QCOMPARE(offered.last(), u"Last 3 months"_qs);
    }
}

void TestCallFilterBar::extensionWording_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("mine");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("one line: no chip") << QStringList{u"104|Front desk"_qs} << false << false
                                       << QStringList{u"Every extension"_qs, u"104 · Front desk"_qs};
    // A name that is empty or only repeats the number adds nothing, so both read "Ext" and the
    // number; a real name follows the number.
    QTest::newRow("names, none and the number itself")
        << QStringList{u"104|"_qs, u"105|105"_qs, u"106|Front desk"_qs} << false << true
        << QStringList{u"Every extension"_qs, u"Ext 104"_qs, u"Ext 105"_qs, u"106 · Front desk"_qs};
    // Two lines would show the chip, as in the row above, so here it is `mine` that hides it. The
    // menu is still filled.
    QTest::newRow("my calls hide it") << QStringList{u"104|"_qs, u"105|"_qs} << true << false
                                      << QStringList{u"Every extension"_qs, u"Ext 104"_qs, u"Ext 105"_qs};
}

void TestCallFilterBar::extensionWording()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, mine);
    QFETCH(bool, shown);
    QFETCH(QStringList, offered);
    m_store->setOptions(optionsWith(lines));
    CallQuery query;
    query.mine = mine;
    m_store->setQuery(query);
    QCOMPARE(m_bar->showsExtension(), shown);
    QCOMPARE(titles(m_bar->extensionChoices()), offered);
    // Chosen even in the cases where the chip is hidden. The chip shows the bare number, not the
    // menu's title.
    m_bar->chooseExtension(u"104"_qs);
    QCOMPARE(m_bar->extensionChosen(), u"104"_qs);
}

void TestCallFilterBar::directionAndThrough()
{
    // "Internal": offered with two or more lines, or while it is the direction chosen.
    QCOMPARE(titles(m_bar->directionChoices()), (QStringList{u"Every direction"_qs, u"Incoming"_qs, u"Outgoing"_qs}));
    // "local" is the key behind the title "Internal". With no extension lines set, only this
    // choice can bring it into the menu.
    m_bar->chooseDirection(u"local"_qs);
    QCOMPARE(m_bar->directionChosen(), u"Internal"_qs);
    QVERIFY(titles(m_bar->directionChoices()).contains(u"Internal"_qs));
    // An empty key takes the direction off again, so the next check rests on the two lines alone.
    m_bar->chooseDirection(QString());
    m_store->setOptions(optionsWith({u"104|"_qs, u"105|"_qs}));
    QVERIFY(titles(m_bar->directionChoices()).contains(u"Internal"_qs));

    // A "Went through" target the places do not know (yet) reads "Removed".
    m_bar->chooseThrough(u"ring_group:rg-1"_qs);
    QCOMPARE(m_bar->throughChosen(), u"Removed"_qs);
    QVERIFY(m_bar->showsThrough() == m_bar->expanded());
    // The entry's kind and id match the "ring_group:rg-1" chosen above. The choice is not made
    // again, so the wording must follow the places as they arrive.
    m_store->setPlaces({PlaceGroup{
        u"Ring groups"_qs, {RoutingEntry{.kind = TargetKind::ringGroup, .id = u"rg-1"_qs, .name = u"Sales"_qs}}}});
    QCOMPARE(m_bar->throughChosen(), u"Sales"_qs);
}

void TestCallFilterBar::clearKeepsTheRest()
{
    m_store->setOptions(optionsWith({u"104|"_qs, u"105|"_qs}));
    CallQuery query;
    // The view and the search are set beside the filters, to show that clear() leaves them alone.
    query.view = CallView::missed;
    query.search = u"ann"_qs;
    m_store->setQuery(query);
    m_bar->setMoreFilters(true);
    m_bar->chooseDate(u"today"_qs);
    m_bar->chooseDirection(u"inbound"_qs);
    m_bar->chooseExtension(u"104"_qs);
    m_bar->chooseNumber(u"+14805550100"_qs);
    m_bar->chooseThrough(u"queue:q1"_qs);
    QVERIFY(m_bar->showsClear());

    // Created after the choices, so it hears only clear(): five filters go in one queryChanged,
    // not one signal for each.
    QSignalSpy changes(m_store.get(), &CallHistoryStore::queryChanged);
    m_bar->clear();
    QCOMPARE(changes.size(), 1);
    const CallQuery &cleared = m_store->query();
    QCOMPARE(cleared.view, CallView::missed);
    QCOMPARE(cleared.search, u"ann"_qs);
    QVERIFY(!cleared.dates && !cleared.direction);
    QVERIFY(cleared.extensionNumber.isEmpty() && cleared.numbers.isEmpty() && cleared.through.isEmpty());
    // The extra filters stay unfolded after their values are gone.
    QVERIFY(m_bar->moreFilters());
    QVERIFY(!m_bar->showsClear());
}

OSTRANE_TEST_MAIN(TestCallFilterBar)
#include "tst_CallFilterBar.moc"
