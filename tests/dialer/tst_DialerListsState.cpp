/*
 * Drives the dialer's list state and keypad slot over a store filled by a stub API server, and
 * checks the texts and signals a view would get. Each test starts with a new fixture, store and
 * state from init(); most then call load(), which sets the server's answers, makes the state
 * appear and waits for the reads to end. From there pane and text changes go into the state, and
 * the results come back through model roles, notes and signals. rowWording feeds a model directly
 * and needs no server data.
 */
#include "DialerJsonRecords.h"
#include "calls/CallJsonRecords.h"
#include "dialer/lists/DialerListsState.h"
#include "dialer/lists/KeypadSlotState.h"
#include "history/days/ServerTimeText.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

QStringList shownTitles(const DialerEntriesModel &model)
{
    QStringList titles;
    for (int i = 0; i < model.rowCount(); ++i)
        titles << model.data(model.index(i), DialerEntriesModel::TitleRole).toString();
    return titles;
}

} // namespace

/// The view states of the dialer lists and the keypad slot over a store loaded from the
/// stand-in API: rows per pane and text, notes, the page trigger, blocking, the best match.
class TestDialerListsState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rowsFollowPaneAndText();
    void emptyNotes_data();
    void emptyNotes();
    void pageTrigger();
    void callingAndBlocking();
    void keypadSlot();
    void rowWording();
    void recentTimesInTheAccountZone();

private:
    void load(const QJsonArray &calls, int totalPages = 1);
    std::unique_ptr<SessionFixture> m_fixture;
    std::unique_ptr<DialerListsStore> m_store;
    std::unique_ptr<DialerListsState> m_state;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestDialerListsState::init()
{
    m_fixture = std::make_unique<SessionFixture>(true);
    m_fixture->signIn(u"tok"_qs);
    m_store = std::make_unique<DialerListsStore>();
    m_state = std::make_unique<DialerListsState>();
    // The tester is attached before the store, so it also watches the model's first fill.
    m_tester = std::make_unique<QAbstractItemModelTester>(m_state->rows(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The state gets plain pointers; the store and the session stay owned by the test and must
    // outlive it.
    m_state->setStore(m_store.get());
    m_state->setSession(m_fixture->session.get());
}

void TestDialerListsState::cleanup()
{
    // Users go before what they use: the tester watches the state's model, and the state points to
    // the store and the fixture's session.
    m_tester.reset();
    m_state.reset();
    m_store.reset();
    m_fixture.reset();
}

// The routes are set before appear(), since the reads it starts need their answers. The account
// options are not among them; a test that needs them adds its route first.
void TestDialerListsState::load(const QJsonArray &calls, int totalPages)
{
    StubApiServer &server = m_fixture->server;
    server.route("GET", u"extension-directory"_qs,
                 StubResponse::data(QJsonArray{directoryJson(u"204"_qs, u"Ann Lee"_qs, true),
                                               directoryJson(u"206"_qs, u"Bo Ray"_qs)}));
    server.route("GET", u"tenants/t1/ring-groups"_qs,
                 StubResponse::data(QJsonArray{ringGroupJson(u"600"_qs, u"Support"_qs)}));
    server.route("GET", u"call-history/handled-callers"_qs, StubResponse::data(QJsonArray{}));
    server.route("GET", u"call-history"_qs, pageJson(calls, 1, int(calls.size()), totalPages));
    m_state->appear();
    QTRY_VERIFY(m_store->loaded() && !m_store->loading());
    // Forgets the requests of the load itself, so later counts hold just what the test caused.
    server.clearRequests();
}

void TestDialerListsState::rowsFollowPaneAndText()
{
    QCOMPARE(m_state->emptyNote(), u"Calls you make and take show up here."_qs);
    // Two calls of one number make one row, and the count below is of rows, so it reads 1 and not
    // 2.
    load({callJson(u"a"_qs, u"+14805550123"_qs, 1), callJson(u"b"_qs, u"+14805550123"_qs, 2)});
    QCOMPARE(shownTitles(*m_state->rows()), QStringList{u"Ann Lee"_qs});
    QCOMPARE(m_state->recentCount(), u"1"_qs);
    QVERIFY(m_state->showsOlderNote());

    m_state->choosePane(u"People"_qs);
    QCOMPARE(m_state->pane(), u"People"_qs);
    QCOMPARE(shownTitles(*m_state->rows()), (QStringList{u"Ann Lee"_qs, u"Bo Ray"_qs, u"Support"_qs}));
    QVERIFY(!m_state->showsOlderNote());
    m_state->choosePane(u"nothing"_qs);
    QCOMPARE(m_state->pane(), u"People"_qs);

    // Typed text shows at most 6 matches, whatever the pane.
    m_store->attach(nullptr, nullptr);
    // Eight distinct numbers, 4805550100 to 4805550107, so no calls merge and the matches exceed
    // the limit by two.
    for (int i = 0; i < 8; ++i)
        m_store->noteDialed(u"480555010"_qs + QString::number(i), u"Caller "_qs + QString::number(i));
    m_state->setText(u"caller"_qs);
    QCOMPARE(m_state->rows()->count(), DialerListsState::typedLimit);
    QVERIFY(!m_state->showsOlderNote());
    QVERIFY(m_state->emptyNote().isEmpty());
}

void TestDialerListsState::emptyNotes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");
    QTest::newRow("letters") << u"zed"_qs << u"No one named \u201Czed\u201D"_qs;
    QTest::newRow("digits") << u"999"_qs << u"Nobody with that number. Call it as typed."_qs;
    // One space is enough to leave the name wording: text that is not letters throughout gets the
    // note for numbers.
    QTest::newRow("letters and a space") << u"ze d"_qs << u"Nobody with that number. Call it as typed."_qs;
}

void TestDialerListsState::emptyNotes()
{
    QFETCH(QString, text);
    QFETCH(QString, note);
    // No calls, but the two coworkers and the group are there; that is why the People pane at the
    // end has no empty note.
    load({});
    m_state->setText(text);
    QCOMPARE(m_state->rows()->count(), 0);
    QCOMPARE(m_state->emptyNote(), note);
    m_state->setText({});
    m_state->choosePane(u"People"_qs);
    QVERIFY(m_state->emptyNote().isEmpty());
}

// Twenty rows with a second page to come. Row 16 starts no read and row 17 does, so the trigger is
// the last three rows, 17 to 19.
void TestDialerListsState::pageTrigger()
{
    QJsonArray calls;
    for (int i = 0; i < 20; ++i)
        calls << callJson(u"c"_qs + QString::number(i), u"+1480555"_qs + QString::number(1000 + i), i, 30);
    load(calls, 2);
    QCOMPARE(m_state->rows()->count(), 20);
    StubApiServer &server = m_fixture->server;
    // The second page is empty and also the last, so after one read morePages() turns false.
    server.route("GET", u"call-history"_qs, pageJson({}, 2, 20, 2));
    m_state->rowShown(16);
    QVERIFY(!m_store->loading()); // a page read starts at once, or not at all
    QVERIFY(server.requestsTo("GET", u"call-history"_qs).isEmpty());
    m_state->setText(u"4"_qs);
    // The last row would trigger a read in the plain Recent list; typed text and then the People
    // pane each hold it back.
    m_state->rowShown(19);
    m_state->setText({});
    m_state->choosePane(u"People"_qs);
    m_state->rowShown(19);
    QVERIFY(!m_store->loading());
    QVERIFY(server.requestsTo("GET", u"call-history"_qs).isEmpty());
    m_state->choosePane(u"Recent"_qs);
    m_state->rowShown(17);
    QTRY_COMPARE(server.requestsTo("GET", u"call-history"_qs).size(), 1);
    QCOMPARE(server.requestsTo("GET", u"call-history"_qs).constFirst().query, u"who=mine&limit=30&page=2"_qs);
    QTRY_VERIFY(!m_store->loading());
    QVERIFY(!m_store->morePages());
}

void TestDialerListsState::callingAndBlocking()
{
    load({callJson(u"a"_qs, u"+14805550123"_qs, 1, 20)});
    m_state->choosePane(u"People"_qs);
    QSignalSpy called(m_state.get(), &DialerListsState::entryCalled);
    m_state->call(0);
    m_state->call(9);
    QCOMPARE(called.size(), 1);
    QCOMPARE(called[0][0].value<Dialer::Entry>().number, u"204"_qs);

    // Coworkers and groups offer no blocking; a recent outside number does.
    m_state->block(0);
    QVERIFY(m_state->blocking().isEmpty());
    m_state->choosePane(u"Recent"_qs);
    // Created after the refused block(), so the two signals counted are the number being set and
    // then cleared.
    QSignalSpy blocking(m_state.get(), &DialerListsState::blockingChanged);
    m_state->block(0);
    QCOMPARE(m_state->blocking(), u"+14805550123"_qs);
    m_state->setBlocking({});
    QCOMPARE(blocking.size(), 2);
}

void TestDialerListsState::keypadSlot()
{
    load({});
    KeypadSlotState slot;
    QAbstractItemModelTester tester(slot.matches(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    slot.setStore(m_store.get());
    QVERIFY(!slot.hasMatch());
    QVERIFY(slot.moreText().isEmpty());

    slot.setText(u"bo"_qs);
    QVERIFY(slot.hasMatch());
    QVERIFY(slot.moreText().isEmpty());
    QCOMPARE(slot.bestNumber(), u"206"_qs);
    QCOMPARE(slot.bestHelp(), u"Call Bo Ray"_qs);
    QCOMPARE(slot.bestAccessibleName(), u"Call Bo Ray, Ext 206"_qs);

    slot.setText(u"*7"_qs);
    // The best match is shown on its own, so five matches leave 4 more.
    QCOMPARE(slot.matches()->count(), 5);
    QCOMPARE(slot.moreText(), u"4 more\u2026"_qs);
    QCOMPARE(slot.best()->count(), 1);
    const QModelIndex best = slot.best()->index(0);
    // The detail Star code *72 is cut around the typed text into Star code, *7 and 2; the title
    // holds no match, so its whole text is in the before part.
    QCOMPARE(best.data(DialerEntriesModel::DetailBeforeRole).toString(), u"Star code "_qs);
    QCOMPARE(best.data(DialerEntriesModel::DetailMarkedRole).toString(), u"*7"_qs);
    QCOMPARE(best.data(DialerEntriesModel::DetailAfterRole).toString(), u"2"_qs);
    QCOMPARE(best.data(DialerEntriesModel::TitleBeforeRole).toString(), u"Forward your calls"_qs);

    QSignalSpy called(&slot, &KeypadSlotState::entryCalled);
    // The index counts in matches(), not in best(), which has one row: index 4 is the fifth match,
    // *79.
    slot.call(4);
    QCOMPARE(called[0][0].value<Dialer::Entry>().number, u"*79"_qs);
    slot.setText({});
    QVERIFY(!slot.hasMatch());
}

void TestDialerListsState::rowWording()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Missed, with two calls still waiting: the badge reads Not called back. The copy below sets
    // waiting to 0 and falls back to Missed.
    Dialer::Entry waiting{
        .key = u"recent:1"_qs,
        .kind = Dialer::Entry::Kind::recent,
        .number = u"+14805550123"_qs,
        .title = u"(480) 555-0123"_qs,
        .call = Dialer::RecentFacts{.direction = u"inbound"_qs, .missed = true, .at = now.addDays(-1), .waiting = 2}};
    Dialer::Entry missed = waiting;
    missed.key = u"recent:2"_qs;
    missed.call->waiting = 0;
    missed.call->at = now.addDays(-40);
    // The mark starts at 3 and its 99 goes past the 18 characters of the title, so it cannot be
    // applied.
    Dialer::Entry code{.key = u"code:*72"_qs,
                       .kind = Dialer::Entry::Kind::code,
                       .number = u"*72"_qs,
                       .title = u"Forward your calls"_qs,
                       .mark = Dialer::Mark{Dialer::Mark::Place::title, 3, 99}};
    DialerEntriesModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setEntries({waiting, missed, code}, QTimeZone::systemTimeZone(), now.toUTC());
    QCOMPARE(model.index(0).data(DialerEntriesModel::BadgeRole).toString(), u"Not called back"_qs);
    QCOMPARE(model.index(0).data(DialerEntriesModel::TimeTextRole).toString(), u"Yesterday"_qs);
    // Without a detail or a note, the time opens the line: no separator before it.
    QCOMPARE(model.index(0).data(DialerEntriesModel::TimePieceRole).toString(), u"Yesterday"_qs);
    QVERIFY(model.index(0).data(DialerEntriesModel::NotePieceRole).toString().isEmpty());
    QCOMPARE(model.index(0).data(DialerEntriesModel::AvatarNameRole).toString(), u"+14805550123"_qs);
    QCOMPARE(model.index(0).data(DialerEntriesModel::BlockNumberRole).toString(), u"+14805550123"_qs);
    QCOMPARE(model.index(1).data(DialerEntriesModel::BadgeRole).toString(), u"Missed"_qs);
    QVERIFY(!model.index(1).data(DialerEntriesModel::TimeTextRole).toString().isEmpty());
    // A mark beyond the text leaves it plain; a code's number does not normalise.
    QCOMPARE(model.index(2).data(DialerEntriesModel::TitleBeforeRole).toString(), u"Forward your calls"_qs);
    QVERIFY(model.index(2).data(DialerEntriesModel::TitleMarkedRole).toString().isEmpty());
    QVERIFY(model.index(2).data(DialerEntriesModel::BlockNumberRole).toString().isEmpty());
    QVERIFY(model.index(2).data(DialerEntriesModel::BadgeRole).toString().isEmpty());

    // After a detail, the note and the time each follow a separator.
    Dialer::Entry coworker = waiting;
    coworker.key = u"recent:3"_qs;
    coworker.detail = u"Ext 204"_qs;
    coworker.note = u"Do not disturb"_qs;
    DialerEntriesModel pieces;
    pieces.setEntries({coworker}, QTimeZone::systemTimeZone(), now.toUTC());
    QCOMPARE(pieces.index(0).data(DialerEntriesModel::NotePieceRole).toString(), u"· Do not disturb"_qs);
    QCOMPARE(pieces.index(0).data(DialerEntriesModel::TimePieceRole).toString(), u"· Yesterday"_qs);

    // Rows move and change in place.
    missed.title = u"Renamed"_qs;
    // The first row goes, the other two swap and one changes its title. The keys stay the same,
    // and the tester checks the model's signals along the way.
    model.setEntries({code, missed}, QTimeZone::systemTimeZone(), now.toUTC());
    QCOMPARE(shownTitles(model), (QStringList{u"Forward your calls"_qs, u"Renamed"_qs}));
}

void TestDialerListsState::recentTimesInTheAccountZone()
{
    // The account's zone is one this computer is not in, even on the hour of the call.
    const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-60);
    // Compares offsets at the moment of the call and not zone names, since two zones can share an
    // offset and show the same hour.
    const auto differs = [&](const QByteArray &zone) {
        return QTimeZone(zone).offsetFromUtc(at) != QTimeZone::systemTimeZone().offsetFromUtc(at);
    };
    // The two candidates are 16 hours apart, so this computer can match at most one: at UTC-7 it
    // matches Phoenix, and Tokyo is used.
    const QByteArray account = differs("America/Phoenix") ? "America/Phoenix" : "Asia/Tokyo";
    QVERIFY(differs(account));
    QJsonObject call = callJson(u"a"_qs, u"+14805550123"_qs, 1);
    const QString start = at.toString(Qt::ISODate);
    call.insert(u"start_time"_qs, start);
    // Set before load(), whose reads pick up the zone from this answer.
    m_fixture->server.route("GET", u"call-history/options"_qs,
                            StubResponse::data(QJsonObject{{u"timezone"_qs, QString::fromLatin1(account)},
                                                           {u"extensions"_qs, QJsonArray{}}}));
    load({call});
    QCOMPARE(m_store->zone().id(), account);

    // The Recent list words a call of today as the Calls screen does: the time of day in the
    // account's zone (unless the account's day turned in the last minute).
    const QTimeZone zone(account);
    // A call at 23:59:30 checked at 00:00:30 belongs to yesterday and would no longer be worded as
    // a time of day.
    if (at.toTimeZone(zone).date() != QDateTime::currentDateTimeUtc().toTimeZone(zone).date())
        QSKIP("the account's day turned during the test");
    QCOMPARE(m_state->rows()->index(0).data(DialerEntriesModel::TimeTextRole).toString(),
             formatServerTime(start, zone));
    // Guards the check above: if both zones gave the same text, it would pass even with the
    // computer's zone.
    QVERIFY(formatServerTime(start, zone) != formatServerTime(start, QTimeZone::systemTimeZone()));
}

OSTRANE_TEST_MAIN(TestDialerListsState)
#include "tst_DialerListsState.moc"
