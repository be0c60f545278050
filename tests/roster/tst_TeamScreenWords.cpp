/*
 * Builds call, queue, callback, directory and ring group records by hand, passes them to the
 * functions of TeamScreenWords and compares the rows, texts and identifiers that come back. Time
 * is an argument of those functions, so the durations are computed against one fixed noon and come
 * out the same on every run. A context carries what depends on the viewer: the own extension, the
 * admin flag, whether this computer can take calls, and what is being taken just now. The last
 * test hands such rows to TeamRowsModel and checks that an update leaves existing rows in place.
 * The tests share constants and helpers but no mutable state, so they can run in any order.
 */
#include "roster/rows/TeamRowsModel.h"
#include "roster/words/TeamScreenWords.h"

#include "support/TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QTest>

using namespace ostrane;
using Words = TeamScreenWords::Context;

namespace {

// Noon UTC is the zero point for the durations expected below. A start of 11:00:00 reads 1:00:00,
// and one of 11:59:51 reads 0:09. Moving it means recomputing those texts.
const QDateTime kScreenNow = QDateTime(QDate(2030, 1, 1), QTime(12, 0, 0), Qt::UTC);

// The defaults give an answered leg that may not be listened to, so a test passes the last two
// arguments only where ringing or listening matters. A leg without an extension stands for an
// outside party.
ActiveCalls::Person leg(const QString &id, std::optional<QString> extension, std::optional<QString> name,
                        const QString &state = QStringLiteral("answered"), bool listen = false)
{
    ActiveCalls::Person person;
    person.leg = id;
    person.extension = std::move(extension);
    person.name = std::move(name);
    person.state = state;
    person.listen = listen;
    return person;
}

// The call starts one hour before kScreenNow and has dialed 5550100, hence the "1:00:00" and "With
// 5550100" in the expected lines. The answer time stays unset; tests that need one set it on the
// returned copy.
ActiveCalls::Call screenCall(const QString &id, QList<ActiveCalls::Person> people)
{
    ActiveCalls::Call call;
    call.id = id;
    call.direction = QStringLiteral("outbound");
    call.state = QStringLiteral("active");
    call.started_at = QStringLiteral("2030-01-01T11:00:00Z");
    call.dialed = QStringLiteral("5550100");
    call.people = std::move(people);
    return call;
}

// Reducing rows to their titles lets one comparison check count, order and text together, and a
// failure then shows which title differs.
QStringList titles(const QList<TeamRowItem> &rows)
{
    QStringList out;
    for (const TeamRowItem &row : rows)
        out.append(row.title);
    return out;
}

DirectoryEntry person(const QString &id, std::optional<QString> number, const QString &name)
{
    return DirectoryEntry{id, std::move(number), name, std::nullopt, std::nullopt};
}

} // namespace

/// The rows and texts of the Team screen, worked out from records as the server sends them.
class TestTeamScreenWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Four calls go in and two come out. A call whose only leg rings is dropped, and so is one
    // whose only leg has no extension. A conference stays although it lists no people.
    void callsInProgressLeaveOutRingingAndOutsideCalls()
    {
        ActiveCalls snapshot;
        snapshot.live = true;
        ActiveCalls::Call ringing = screenCall(u"ring"_qs, {leg(u"l1"_qs, u"201"_qs, u"Ann"_qs, u"ringing"_qs)});
        ActiveCalls::Call outside = screenCall(u"out"_qs, {leg(u"l2"_qs, std::nullopt, u"Cab"_qs)});
        ActiveCalls::Call conference = screenCall(u"conf"_qs, {});
        conference.conference = ActiveCalls::Conference{};
        ActiveCalls::Call talking = screenCall(u"talk"_qs, {leg(u"l3"_qs, u"202"_qs, u"Bo"_qs)});
        // The two calls to keep come last, and the result must hold them in this same order.
        snapshot.calls = QList{ringing, outside, conference, talking};
        QList<QString> shown;
        for (const ActiveCalls::Call &call : TeamScreenWords::callsInProgress(snapshot, true))
            shown.append(call.id);
        QCOMPARE(shown, (QList<QString>{u"conf"_qs, u"talk"_qs}));
        // With the second argument false the list is empty, although the snapshot itself is still
        // marked live.
        QVERIFY(TeamScreenWords::callsInProgress(snapshot, false).isEmpty());
    }

    // The last two columns follow from the legs and the viewer: three listen items for a leg that
    // allows listening, and a hang-up button only where the viewer is an admin and the call is no
    // conference.
    void callRows_data()
    {
        QTest::addColumn<ActiveCalls::Call>("call");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<int>("listenItems");

        // One leg allows listening, which gives 3 items. The state on_hold adds its own part to
        // the line, between the other party and the duration from 11:00 to 12:00.
        ActiveCalls::Call held = screenCall(u"c1"_qs, {leg(u"l1"_qs, u"202"_qs, u"Bo"_qs, u"answered"_qs, true)});
        held.state = u"on_hold"_qs;
        held.answered_at = u"2030-01-01T11:00:00Z"_qs;
        QTest::newRow("held, answered an hour ago") << held << true << "Bo"
                                                    << "With 5550100 · On hold · 1:00:00" << true << 3;
        // The own extension rings while a coworker talks.
        ActiveCalls::Call mine = screenCall(u"c2"_qs,
                                            {leg(u"l1"_qs, u"201"_qs, u"Me"_qs, u"ringing"_qs),
                                             leg(u"l2"_qs, u"202"_qs, u"Bo"_qs, u"answered"_qs, true),
                                             leg(u"l3"_qs, std::nullopt, std::nullopt, u"answered"_qs, true)});
        // A start time that cannot be parsed leaves the duration out, so the line ends after the
        // number. The title names Bo, who is talking, and "(you)" is added because extension 201
        // is among the legs. Two legs with listening give 2 × 3 = 6 items, and the viewer is no
        // admin, so there is no hang-up.
        mine.started_at = u"not a time"_qs;
        QTest::newRow("own leg ringing, two listen legs") << mine << false << "Bo (you)"
                                                          << "With 5550100" << false << 6;
        ActiveCalls::Call conference = screenCall(u"c3"_qs, {leg(u"l1"_qs, u"202"_qs, u"Bo"_qs, u"answered"_qs, true)});
        // Being a conference outweighs the leg's own flags: the leg allows listening and the
        // viewer is an admin, yet the row has neither listen items nor a hang-up button. The line
        // counts people instead of naming the other side.
        conference.conference = ActiveCalls::Conference{};
        QTest::newRow("conference") << conference << true << "Conference call"
                                    << "1 people · 1:00:00" << false << 0;
        // Without a name the title falls back to the extension. The leg keeps the default of no
        // listening, so the menu is empty.
        ActiveCalls::Call nameless = screenCall(u"c4"_qs, {leg(u"l1"_qs, u"203"_qs, std::nullopt)});
        QTest::newRow("leg without name") << nameless << true << "Ext 203"
                                          << "With 5550100 · 1:00:00" << true << 0;
    }

    void callRows()
    {
        QFETCH(ActiveCalls::Call, call);
        QFETCH(bool, admin);
        QFETCH(QString, title);
        QFETCH(QString, line);
        QFETCH(bool, hangUp);
        QFETCH(int, listenItems);
        // Extension 201 is the viewer's own in every data row, which is what puts "(you)" on the
        // second one.
        Words context{kScreenNow, std::nullopt, true, u"201"_qs, admin};
        const QList<TeamRowItem> rows = TeamScreenWords::callRows({call}, context);
        // The size is compared first because a failed comparison leaves the test function, so
        // rows[0] is not read from an empty list.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].title, title);
        QCOMPARE(rows[0].line, line);
        QCOMPARE(rows[0].hangUp, hangUp);
        QCOMPARE(rows[0].listenChoices.size(), listenItems);
        QVERIFY(rows[0].last);
        QCOMPARE(rows[0].identifier, u"teamCall-"_qs + call.id);
    }

    // Items come in threes per leg that allows listening, in the order listen, whisper, join. With
    // one such leg the titles say who hears the viewer; with two they name the leg instead, as the
    // items would otherwise read alike.
    void listenChoicesNameTheLegs()
    {
        // Cy's leg does not allow listening and adds nothing, so the call counts as having one leg
        // to listen to and gives 3 items, not 6.
        const ActiveCalls::Call one = screenCall(
            u"c1"_qs, {leg(u"l1"_qs, u"202"_qs, u"Bo"_qs, u"answered"_qs, true), leg(u"l2"_qs, u"203"_qs, u"Cy"_qs)});
        const QList<TeamScreenWords::ListenChoice> single = TeamScreenWords::listenChoices(one);
        QCOMPARE(single.size(), 3);
        QCOMPARE(single[0].title, u"Listen · No one hears you"_qs);
        QCOMPARE(single[2].title, u"Join · Everyone hears you"_qs);
        QCOMPARE(single[1].identifier, u"listen-whisper-202"_qs);
        QCOMPARE(single[1].mode, CallBarWords::ListenMode::whisper);

        // The second leg has neither extension nor name. Its items start at index 3, are titled
        // "Someone", and use the leg id l9 in the identifier where Bo's use the extension 202.
        const ActiveCalls::Call two = screenCall(u"c2"_qs,
                                                 {leg(u"l1"_qs, u"202"_qs, u"Bo"_qs, u"answered"_qs, true),
                                                  leg(u"l9"_qs, std::nullopt, std::nullopt, u"answered"_qs, true)});
        const QList<TeamScreenWords::ListenChoice> both = TeamScreenWords::listenChoices(two);
        QCOMPARE(both.size(), 6);
        QCOMPARE(both[3].title, u"Listen · Someone"_qs);
        QCOMPARE(both[5].identifier, u"listen-join-l9"_qs);
        QCOMPARE(both[4].leg, u"l9"_qs);
        // A divider stands between the legs' items, and only there; no headings.
        const QList<TeamRowItem> rows = TeamScreenWords::callRows({two}, Words{kScreenNow, {}, false, {}, false});
        for (qsizetype i = 0; i < rows[0].listenChoices.size(); ++i) {
            const QVariantMap choice = rows[0].listenChoices[i].toMap();
            // Index 3 is the first item of the second leg: indexes 0 to 2 belong to l1 and 3 to 5
            // to l9.
            QCOMPARE(choice.value(u"divider"_qs).toBool(), i == 3);
            QVERIFY(!choice.contains(u"section"_qs));
        }
        const QList<TeamRowItem> alone = TeamScreenWords::callRows({one}, Words{kScreenNow, {}, false, {}, false});
        QCOMPARE(alone[0].listenChoices.size(), 3);
        for (const QVariant &choice : alone[0].listenChoices)
            QVERIFY(!choice.toMap().value(u"divider"_qs).toBool());
        // The third value of the context is false, meaning calls are not usable on this computer.
        // The help then tells the viewer to turn them on, while the choices stay listed.
        QCOMPARE(rows[0].listenHelp, u"Turn on calls from this computer first."_qs);
    }

    // The message names two sides. The rows cover a conference, which takes its own name as the
    // second side, a call with nothing dialed, and the ordinary case of a coworker and a number.
    void hangUpTexts_data()
    {
        QTest::addColumn<ActiveCalls::Call>("call");
        QTest::addColumn<QString>("message");
        ActiveCalls::Call conference = screenCall(u"c1"_qs, {});
        conference.conference = ActiveCalls::Conference{std::nullopt, u"Standup"_qs, std::nullopt};
        QTest::newRow("conference") << conference << "It ends at once for everyone on it: Conference call and Standup.";
        ActiveCalls::Call ringing = screenCall(u"c2"_qs, {leg(u"l1"_qs, u"201"_qs, u"Ann"_qs, u"ringing"_qs)});
        // With the dialed number gone and the only leg still ringing, the first side becomes the
        // general "A call" and the ringing coworker fills the second.
        ringing.dialed.reset();
        QTest::newRow("only leg ringing") << ringing << "It ends at once for everyone on it: A call and Ann.";
        QTest::newRow("two sides") << screenCall(u"c3"_qs, {leg(u"l1"_qs, u"202"_qs, u"Bo"_qs)})
                                   << "It ends at once for everyone on it: Bo and 5550100.";
    }

    void hangUpTexts()
    {
        QFETCH(ActiveCalls::Call, call);
        QFETCH(QString, message);
        QCOMPARE(TeamScreenWords::hangUpMessage(call), message);
    }

    // Outcomes are matched exactly. Only "done" reports a hang-up and "unknown" is an error;
    // anything else, such as an empty outcome or "DONE" in capitals, reads as a call that had
    // already ended.
    void hangUpToasts()
    {
        QCOMPARE(TeamScreenWords::hangUpToast(u"done"_qs).text, u"Call hung up."_qs);
        QVERIFY(!TeamScreenWords::hangUpToast(u"done"_qs).error);
        QVERIFY(TeamScreenWords::hangUpToast(u"unknown"_qs).error);
        for (const QString &other : {u""_qs, u"gone"_qs, u"DONE"_qs})
            QCOMPARE(TeamScreenWords::hangUpToast(other).text, u"That call had already ended."_qs);
    }

    // Callers of both queues are merged and sorted by how long they have waited: Cy since 11:59:51
    // (0:09), then Ann since 11:59:55 (0:05). Bo's time cannot be parsed, so he goes last and his
    // line is the bare queue name.
    void waitingRowsOldestFirstWithTakes()
    {
        LiveQueues board;
        board.live = true;
        LiveQueue sales;
        sales.id = u"q1"_qs;
        sales.name = u"Sales"_qs;
        sales.may.take = true;
        // Copied before any caller is added, so the two queues differ in id, name, take permission
        // and the waiting lists set further down.
        LiveQueue support = sales;
        support.id = u"q2"_qs;
        support.name = u"Support"_qs;
        support.may.take = false;
        // The ringing list defaults to empty, which leaves the "ringing" part out of a caller's
        // line.
        const auto caller = [](const QString &call, const QString &name, const QString &since,
                               QList<LiveCaller::Ringing> ringing = {}) {
            return LiveCaller{call, LiveCaller::Caller{name, std::nullopt, false}, since, std::move(ringing)};
        };
        sales.waiting =
            QList{caller(u"w1"_qs, u"Ann"_qs, u"2030-01-01T11:59:55Z"_qs), caller(u"w2"_qs, u"Bo"_qs, u"garbled"_qs)};
        // Cy waits longest but sits in the second queue, so the expected order holds only if
        // sorting crosses queues.
        support.waiting = QList{caller(u"w3"_qs, u"Cy"_qs, u"2030-01-01T11:59:51Z"_qs,
                                       {{u"201"_qs, u"Ann Lee"_qs}, {u"202"_qs, u"Bo Ray"_qs}})};
        board.queues = {sales, support};
        Words context{kScreenNow, std::nullopt, false, std::nullopt, false};
        QList<TeamRowItem> rows = TeamScreenWords::waitingRows(TeamScreenWords::waitingCallers(board, false), context);
        QCOMPARE(titles(rows), (QStringList{u"Cy"_qs, u"Ann"_qs, u"Bo"_qs}));
        // The names are joined as the locale joins a list.
        QCOMPARE(rows[0].line,
                 u"Support · waiting 0:09 · ringing "_qs
                     + QLocale().createSeparatedList({u"Ann Lee"_qs, u"Bo Ray"_qs}));
        QCOMPARE(rows[2].line, u"Sales"_qs);
        // Whether a row offers Take follows from its queue's permission: Support does not allow
        // it, Sales does.
        QCOMPARE(rows[0].action, TeamRowItem::Action::none);
        QCOMPARE(rows[1].action, TeamRowItem::Action::take);
        QCOMPARE(rows[1].actionHelp, u"Turn on calls from this computer first."_qs);
        // The button stays enabled even though calls are off on this computer; the help text alone
        // tells the viewer what to do first.
        QVERIFY(rows[1].actionEnabled);
        QCOMPARE(QList<bool>({rows[0].last, rows[1].last, rows[2].last}), (QList<bool>{false, false, true}));
        // While anything is being taken, no Take button of the screen can be pressed.
        context.taking = u"cb-1"_qs;
        // The id being taken belongs to a callback, not to a caller, and still disables this
        // button. With the device usable the help switches from turning calls on to naming what
        // Take would do.
        context.deviceUsable = true;
        rows = TeamScreenWords::waitingRows(TeamScreenWords::waitingCallers(board, false), context);
        QVERIFY(!rows[1].actionEnabled);
        QCOMPARE(rows[1].actionHelp, u"Take Ann on this computer"_qs);
        // A board that is not live, or whose last read failed, lists nobody waiting.
        QVERIFY(TeamScreenWords::waitingCallers(board, true).isEmpty());
        // The live flag is tested on its own here, with the failed-read argument back at false, so
        // each of the two conditions is shown to empty the list by itself.
        board.live = false;
        QVERIFY(TeamScreenWords::waitingCallers(board, false).isEmpty());
    }

    // The badge depends on an exact match of the kind, so "Contact_Center" gets "Standard". The
    // callback count is singular for 1, plural for 5 and left out for 0, and the number joins the
    // title only when there is one.
    void queueRows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<std::optional<QString>>("number");
        QTest::addColumn<qint64>("callbacks");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("badge");
        QTest::newRow("contact center, one callback")
            << "contact_center" << std::optional(u"600"_qs) << qint64(1) << "Sales · 600"
            << "Unavailable right now · 1 callback"
            << "Contact center";
        QTest::newRow("other case, five callbacks")
            << "Contact_Center" << std::optional<QString>() << qint64(5) << "Sales"
            << "Unavailable right now · 5 callbacks"
            << "Standard";
        QTest::newRow("no callbacks") << "ring_all" << std::optional<QString>() << qint64(0) << "Sales"
                                      << "Unavailable right now"
                                      << "Standard";
    }

    void queueRows()
    {
        QFETCH(QString, kind);
        QFETCH(std::optional<QString>, number);
        QFETCH(qint64, callbacks);
        QFETCH(QString, title);
        QFETCH(QString, line);
        QFETCH(QString, badge);
        LiveQueue queue;
        queue.id = u"q1"_qs;
        queue.kind = kind;
        queue.name = u"Sales"_qs;
        queue.number = number;
        queue.callbacks.count = callbacks;
        // The board is built as not live, which is why the three expected lines begin with
        // "Unavailable right now" whatever the queue holds.
        const QList<TeamRowItem> rows =
            TeamScreenWords::queueRows(LiveQueues{false, std::nullopt, {queue}}, kScreenNow);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].title, title);
        QCOMPARE(rows[0].line, line);
        QCOMPARE(rows[0].badge, badge);
        QVERIFY(rows[0].last);
    }

    // A callback confirmed at 11:55:55 has been pending for 4:05 at noon, and the number
    // +12125550123 is shown as (212) 555-0123.
    void callbackRowsAndTheirTakes()
    {
        CallbackRequests read;
        read.live = true;
        CallbackRequestRecord request;
        request.id = u"cb-1"_qs;
        request.state = u"waiting"_qs;
        request.caller = CallbackRequestRecord::Caller{u"Dee"_qs, u"+12125550123"_qs, false};
        request.callback_number = u"+12125550123"_qs;
        request.confirmed_at = u"2030-01-01T11:55:55Z"_qs;
        request.takeable = true;
        read.lists = {CallbackRequests::List{u"l1"_qs, u"Billing callbacks"_qs, u"manual"_qs, std::nullopt, {request}}};
        Words context{kScreenNow, std::nullopt, false, std::nullopt, false};
        QList<TeamRowItem> rows = TeamScreenWords::callbackRows(read, true, context);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].title, u"Dee"_qs);
        // Only the start and the end of the line are compared, so the part between the pending
        // time and the list name is not fixed by this test.
        QVERIFY2(rows[0].line.startsWith(u"Call back on (212) 555-0123 · Pending 4:05 · "_qs),
                 qPrintable(rows[0].line));
        QVERIFY(rows[0].line.endsWith(u" · Billing callbacks"_qs));
        QCOMPARE(rows[0].actionIdentifier, u"takeCallback-cb-1"_qs);
        // As with waiting callers, calls being off on this computer changes the help but does not
        // disable the button.
        QVERIFY(rows[0].actionEnabled);
        QCOMPARE(rows[0].actionHelp, u"Turn on calls from this computer first."_qs);
        // Not live: the reason disables the button and is its help and part of its label.
        rows = TeamScreenWords::callbackRows(read, false, context);
        QVERIFY(!rows[0].actionEnabled);
        QVERIFY(rows[0].actionLabel.startsWith(u"Take the callback to Dee. "_qs));
        // "Take the callback to Dee. " is 26 characters long, so the rest of the label must equal
        // the help text. Another caller name needs another offset.
        QCOMPARE(rows[0].actionLabel.mid(26), rows[0].actionHelp);
    }

    // People without a number come first and keep the order they were given in: "No number" stays
    // ahead of "Also none". The others are sorted by number as a number, so 9 precedes 10, where a
    // text comparison would turn them round.
    void peopleRows()
    {
        const QList<DirectoryEntry> people = TeamScreenWords::sortedPeople(
            {person(u"p10"_qs, u"10"_qs, u"Ten"_qs), person(u"pa"_qs, std::nullopt, u"No number"_qs),
             person(u"p9"_qs, u"9"_qs, u"Nine"_qs), person(u"pb"_qs, std::nullopt, u"Also none"_qs),
             person(u"me"_qs, u"201"_qs, u"Me"_qs)});
        QCOMPARE(people[0].id, u"pa"_qs);
        QCOMPARE(people[1].id, u"pb"_qs);
        QCOMPARE(people[2].id, u"p9"_qs);
        QCOMPARE(people[3].id, u"p10"_qs);
        // The statuses are matched to people by index and so must follow the sorted order, not the
        // order passed to sortedPeople. Index 2 is Nine, on a call since 11:59:00 and thus for
        // 1:00; the first two have no known status.
        const QList<std::optional<PersonStatus>> statuses{
            std::nullopt, std::nullopt,
            PersonStatus::onCall(QDateTime(QDate(2030, 1, 1), QTime(11, 59, 0), Qt::UTC), std::nullopt),
            PersonStatus::of(PersonStatus::Kind::free), PersonStatus::of(PersonStatus::Kind::free)};
        Words context{kScreenNow, std::nullopt, false, u"201"_qs, false};
        QList<TeamRowItem> rows = TeamScreenWords::peopleRows(people, statuses, TeamWords::PeopleFilter::all, context);
        QCOMPARE(titles(rows), (QStringList{u"No number"_qs, u"Also none"_qs, u"Nine"_qs, u"Ten"_qs, u"Me (you)"_qs}));
        QCOMPARE(rows[0].identifier, u"person-pa"_qs);
        // There is no number to call, so the row has no action. The viewer's own row, the last
        // one, has none either.
        QCOMPARE(rows[0].action, TeamRowItem::Action::none);
        QCOMPARE(rows[2].status, u"On a call · 1:00"_qs);
        QCOMPARE(rows[2].line, u"Ext 9"_qs);
        // The row is named after the person's id, its button after the number.
        QCOMPARE(rows[2].actionIdentifier, u"callPerson-9"_qs);
        QCOMPARE(rows[4].action, TeamRowItem::Action::none);
        QVERIFY(rows[4].last);
        // Filtering drops people whose status is unknown from both the free and the busy list, so
        // the two lists together can be shorter than the list of all.
        rows = TeamScreenWords::peopleRows(people, statuses, TeamWords::PeopleFilter::free, context);
        QCOMPARE(titles(rows), (QStringList{u"Ten"_qs, u"Me (you)"_qs}));
        rows = TeamScreenWords::peopleRows(people, statuses, TeamWords::PeopleFilter::busy, context);
        QCOMPARE(titles(rows), QStringList{u"Nine"_qs});
        // The last mark is worked out after filtering: Nine was in the middle of the full list and
        // is now the only row.
        QVERIFY(rows[0].last);
    }

    // The viewer's groups move to the front even when the server lists them later. Membership is
    // found by resolving extension 201 to the directory id "me" and looking for it among the
    // destinations.
    void ringGroupsOwnFirstWithMembers()
    {
        const QList<DirectoryEntry> people{person(u"me"_qs, u"201"_qs, u"Me"_qs),
                                           person(u"bo"_qs, u"202"_qs, u"Bo"_qs)};
        // A member points at a person by directory id, not by number, so these ids must match
        // those in people for names to be found.
        const auto member = [](const QString &id, const QString &personId) {
            RingMember entry;
            entry.id = id;
            entry.target.type = QStringLiteral("extension");
            entry.target.id = personId;
            return entry;
        };
        RingGroup others;
        others.id = u"g1"_qs;
        others.name = u"Front"_qs;
        others.strategy = u"simultaneous"_qs;
        others.destinations = {member(u"m1"_qs, u"bo"_qs)};
        // The copy brings the strategy along; id, name, number and destinations are replaced. The
        // other group keeps no number, so its title is the bare name and its identifier uses the
        // id.
        RingGroup mine = others;
        mine.id = u"g2"_qs;
        mine.name = u"Sales"_qs;
        mine.number = u"600"_qs;
        mine.destinations = {member(u"m2"_qs, u"bo"_qs), member(u"m3"_qs, u"me"_qs)};
        const QList<TeamRowItem> rows =
            TeamScreenWords::ringGroupRows({others, mine}, CoworkerNames(people), u"201"_qs);
        QCOMPARE(titles(rows), (QStringList{u"Sales · 600"_qs, u"Front"_qs}));
        QCOMPARE(rows[0].identifier, u"ringGroup-600"_qs);
        QCOMPARE(rows[1].identifier, u"ringGroup-g1"_qs);
        // Members are named in destination order, so Bo precedes the viewer.
        QCOMPARE(rows[0].under, u"Bo, Me"_qs);
        QVERIFY(rows[1].last);
        QVERIFY(TeamScreenWords::ringGroupRows({}, CoworkerNames(people), u"201"_qs).isEmpty());
    }

    void modelKeepsRowsAndRepeatedIds()
    {
        TeamRowsModel model;
        // The tester listens to the model's signals and checks its structure on every change, so
        // it has to exist before the first setRows. In this mode a violation is reported as a test
        // failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        LiveQueue queue;
        queue.id = u"q1"_qs;
        queue.name = u"Sales"_qs;
        LiveQueues board{true, std::nullopt, {queue, queue}};
        model.setRows(TeamScreenWords::queueRows(board, kScreenNow));
        QCOMPARE(model.count(), 2);
        // The server listed one queue twice: both rows count as last, both stay listed.
        QVERIFY(model.index(0).data(TeamRowsModel::LastRole).toBool());
        QVERIFY(model.index(1).data(TeamRowsModel::LastRole).toBool());
        // A persistent index becomes invalid when a model is reset. Finding it at row 0 with the
        // new title shows that setRows changed the row in place, even though two rows have the
        // same id.
        QPersistentModelIndex first = model.index(0);
        board.queues[0].name = u"Sales East"_qs;
        model.setRows(TeamScreenWords::queueRows(board, kScreenNow));
        QCOMPARE(first.row(), 0);
        QCOMPARE(first.data(TeamRowsModel::TitleRole).toString(), u"Sales East"_qs);
        // An empty list has to remove both rows, including the one the persistent index points at.
        model.setRows({});
        QCOMPARE(model.count(), 0);
    }
};

OSTRANE_TEST_MAIN(TestTeamScreenWords)
#include "tst_TeamScreenWords.moc"
