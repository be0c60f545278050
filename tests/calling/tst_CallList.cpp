/*
 * Checks the life of a call at two levels: CallState::apply turns one state and one event into the
 * next state, and CallList::reduce applies actions to a list of such calls. Both return a new
 * value, so the tests fold events over a starting value and can branch from a shared one. The
 * helpers build on each other: outgoingTo() brings a call to dialing, activeThen() also answers
 * it, and answered() does the same for whole list entries. The remaining tests query the results,
 * asking for instance whether a new call may start or a held one may resume.
 */
#include "calling/model/CallList.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <QTimeZone>

using namespace ostrane;
using S = CallState;
using E = CallEvent;
using Events = QList<CallEvent>;
using Transfer = std::optional<S::Transfer>;

namespace {

const QString id = QStringLiteral("A1");
const QString to = QStringLiteral("+15551230000");
// The three times play fixed parts: t0 is the answer, t1 the end or the hold, and t2 something
// later. Keeping them a minute apart makes a mixed-up time show in a comparison.
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1000000, Qt::UTC);
const QDateTime t1 = t0.addSecs(60);
const QDateTime t2 = t0.addSecs(120);
const S::Call call{id, to, false};

// The order matters: an answer that arrives before the connected event is ignored, so later events
// rely on these three having come first.
Events outgoingTo(const Events &then)
{
    return Events{E::start(id, to, false), E::created(id), E::connected(id)} + then;
}

Events activeThen(const Events &then)
{
    return outgoingTo({E::answered(id, t0)}) + then;
}

// Starts from idle unless told otherwise. apply() does not change the state in place, so each
// result has to be carried into the next step.
CallState run(const Events &events, CallState state = {})
{
    for (const CallEvent &event : events)
        state = state.apply(event);
    return state;
}

// The parameters are ordered by how often the tests need them, not as in S::Active, where
// reconnecting comes before held. Both are bool, so swapping them would still compile.
S::Active activeState(bool held = false, Transfer transfer = {}, bool reconnecting = false)
{
    return S::Active{call, t0, reconnecting, held, transfer};
}

// The end time is always t1, so event lists compared with this state must end the call at t1 as
// well.
S::Ending ending(S::EndedBy by, std::optional<QDateTime> answeredAt, bool held = false, bool transferred = false)
{
    S::Ending state;
    static_cast<S::Call &>(state) = call;
    state.by = by;
    state.answeredAt = std::move(answeredAt);
    state.endedAt = t1;
    state.held = held;
    state.transferred = transferred;
    return state;
}

// The same now is used for all the actions. Tests that care when something happened, such as the
// hold time, call reduce() step by step.
CallList::Entries reduceAll(const QList<CallList::Action> &actions, CallList::Entries list = {},
                            const QDateTime &now = t0)
{
    for (const auto &action : actions)
        list = CallList::reduce(list, action, now);
    return list;
}

// The id doubles as the name of the party, and the new call is not a consultation for another one.
CallList::Action add(const QString &callId, bool incoming = false)
{
    return CallList::Add{callId, to, incoming, CallParty{callId, {}, {}}, {}};
}

CallList::Action onCall(CallEvent e)
{
    return CallList::Event{std::move(e)};
}

// A list with one entry per id, each answered, the ones named in `held` on hold.
CallList::Entries answered(const QStringList &ids, const QStringList &heldIds = {})
{
    // Each id runs through its whole sequence before the next is added. For A and B with B held,
    // that is four actions for A, then four for B and its hold, nine in all.
    QList<CallList::Action> actions;
    for (const QString &callId : ids) {
        actions +=
            {add(callId), onCall(E::created(callId)), onCall(E::connected(callId)), onCall(E::answered(callId, t0))};
        if (heldIds.contains(callId))
            actions += onCall(E::hold(callId));
    }
    return reduceAll(actions);
}

} // namespace

class TestCallList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transitions_data();
    void transitions();
    void heldAtFollowsTheHold();
    void reducerKeepsUnrelatedEntries();
    void addDropsFinishedEntries();
    void newCallBlocker_data();
    void newCallBlocker();
    void canResume();
    void star26Code_data();
    void star26Code();
    void outgoingUnanswered_data();
    void outgoingUnanswered();
};

// Each row gives a list of events, applied from idle, and the state they must lead to. Many rows
// check that an event which does not fit the current state, or names another call, leaves it
// unchanged.
void TestCallList::transitions_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<CallState>("expected");

    QTest::newRow("start gives creating") << Events{E::start(id, to, true)} << CallState(S::Creating{{id, to, true}});
    // The second start has a different id and is still ignored: a live call is not replaced. After
    // a failure, as in the next row, a start does take over.
    QTest::newRow("start on a live call changes nothing")
        << Events{E::start(id, to, false), E::start(u"B"_qs, to, true)} << CallState(S::Creating{call});
    QTest::newRow("start after failure starts anew")
        << Events{E::start(u"B"_qs, to, true), E::failed(u"B"_qs, u"x"_qs), E::start(id, to, false)}
        << CallState(S::Creating{call});
    QTest::newRow("created") << Events{E::start(id, to, false), E::created(id)} << CallState(S::Connecting{call});
    QTest::newRow("connected") << outgoingTo({}) << CallState(S::Dialing{call, false});
    QTest::newRow("event for another call") << outgoingTo({E::ringing(u"B"_qs)}) << CallState(S::Dialing{call, false});
    QTest::newRow("event on idle") << Events{E::created(id)} << CallState();
    // The answer is lost, not remembered: the call stays in connecting and would need another
    // answer after it connects.
    QTest::newRow("answered before connected")
        << Events{E::start(id, to, false), E::created(id), E::answered(id, t0)} << CallState(S::Connecting{call});
    QTest::newRow("answered from dialing") << activeThen({}) << CallState(activeState());
    // The connection trouble began while ringing and has not been resolved, so the answered call
    // must still show it.
    QTest::newRow("reconnecting carried into active")
        << outgoingTo({E::ringing(id), E::reconnecting(id), E::answered(id, t0)})
        << CallState(activeState(false, {}, true));
    QTest::newRow("ringing keeps reconnecting")
        << outgoingTo({E::reconnecting(id), E::ringing(id)}) << CallState(S::Ringing{call, true});
    QTest::newRow("reconnected") << activeThen({E::reconnecting(id), E::reconnected(id)}) << CallState(activeState());
    QTest::newRow("hold") << activeThen({E::hold(id)}) << CallState(activeState(true));
    QTest::newRow("hold twice") << activeThen({E::hold(id), E::hold(id)}) << CallState(activeState(true));
    QTest::newRow("resume when not held") << activeThen({E::resume(id)}) << CallState(activeState());
    // Both flags are set, the first for merging and the second for dropping, and merging takes
    // precedence.
    QTest::newRow("merge wins over drop")
        << activeThen({E::transferStarted(id, true, true)}) << CallState(activeState(false, S::Transfer::merging));
    QTest::newRow("drop") << activeThen({E::transferStarted(id, false, true)})
                          << CallState(activeState(false, S::Transfer::dropping));
    // The first transfer stays in place until it has an outcome, so the later request to merge has
    // no effect.
    QTest::newRow("second transfer ignored")
        << activeThen({E::transferStarted(id, false, false), E::transferStarted(id, true, false)})
        << CallState(activeState(false, S::Transfer::pending));
    // The flag says whether the outcome is uncertain. A plain transfer then stays on record as
    // unconfirmed, while a certain failure in the next row clears it.
    QTest::newRow("pending fails uncertain")
        << activeThen({E::transferStarted(id, false, false), E::transferFailed(id, true)})
        << CallState(activeState(false, S::Transfer::unconfirmed));
    QTest::newRow("pending fails certain")
        << activeThen({E::transferStarted(id, false, false), E::transferFailed(id, false)}) << CallState(activeState());
    // Merging has no unconfirmed form, so even an uncertain failure simply clears it. Dropping, in
    // the next row, has its own.
    QTest::newRow("merging fails uncertain")
        << activeThen({E::transferStarted(id, true, false), E::transferFailed(id, true)}) << CallState(activeState());
    QTest::newRow("dropping fails uncertain")
        << activeThen({E::transferStarted(id, false, true), E::transferFailed(id, true)})
        << CallState(activeState(false, S::Transfer::dropUnconfirmed));
    // A later failure, even a certain one, does not clear the unconfirmed mark.
    QTest::newRow("unconfirmed stays") << activeThen(
        {E::transferStarted(id, false, false), E::transferFailed(id, true), E::transferFailed(id, false)})
                                       << CallState(activeState(false, S::Transfer::unconfirmed));
    // The hold flag and the answer time move into the ending state, so it can still be told later
    // how the call stood when it ended.
    QTest::newRow("hang up a held call") << activeThen({E::hold(id), E::hangUp(id, t1)})
                                         << CallState(ending(S::EndedBy::you, t0, true));
    // Hanging up before an answer leaves the answer time empty, which outgoingUnanswered() relies
    // on.
    QTest::newRow("hang up while ringing")
        << outgoingTo({E::ringing(id), E::hangUp(id, t1)}) << CallState(ending(S::EndedBy::you, {}));
    QTest::newRow("remote end, transferred")
        << activeThen({E::remoteEnded(id, t1, true)}) << CallState(ending(S::EndedBy::them, t0, false, true));
    QTest::newRow("hung up") << activeThen({E::hangUp(id, t1), E::hungUp(id)})
                             << CallState(S::Ended{ending(S::EndedBy::you, t0)});
    // The confirmation counts only after the call has begun to end, so here it does not finish an
    // active one.
    QTest::newRow("hung up before ending") << activeThen({E::hungUp(id)}) << CallState(activeState());
    QTest::newRow("failed while dialing")
        << outgoingTo({E::failed(id, u"Busy"_qs)}) << CallState(S::Failed{call, u"Busy"_qs});
    // Failure applies to a call that is still being set up. Once the call is active the event is
    // ignored, and the call has to end by hanging up.
    QTest::newRow("failed on an active call") << activeThen({E::failed(id, u"Busy"_qs)}) << CallState(activeState());
    QTest::newRow("dismiss an active call") << activeThen({E::dismiss(id)}) << CallState(activeState());
    // Dismissing a failure returns the state to idle, whereas dismissing an active call in the row
    // before does nothing.
    QTest::newRow("dismiss a failure") << outgoingTo({E::failed(id, u"x"_qs), E::dismiss(id)}) << CallState();
    QTest::newRow("reset") << activeThen({E::reset()}) << CallState();
}

void TestCallList::transitions()
{
    QFETCH(Events, events);
    QFETCH(CallState, expected);
    const CallState state = run(events);
    // Compared first because a mismatch prints both kind names, while the QVERIFY below would
    // report only that the states differ.
    QCOMPARE(state.kindName(), expected.kindName());
    QVERIFY(state == expected);
}

// The hold time lives in the list entry and comes from the now passed to reduce(), not from the
// event. It must be set when the hold begins and cleared when it ends.
void TestCallList::heldAtFollowsTheHold()
{
    CallList::Entries list = answered({id});
    QCOMPARE(list.first().heldAt, std::nullopt);
    list = CallList::reduce(list, onCall(E::hold(id)), t1);
    QCOMPARE(list.first().heldAt, t1);
    // Reconnecting changes the state but not the hold, so the time must stay at t1 and not move to
    // t2.
    list = CallList::reduce(list, onCall(E::reconnecting(id)), t2);
    list = CallList::reduce(list, onCall(E::reconnected(id)), t2);
    list = CallList::reduce(list, onCall(E::hold(id)), t2); // unchanged state keeps the entry as it is
    QCOMPARE(list.first().heldAt, t1);
    QVERIFY(list.first().isHeld());

    // Both outcomes branch from the same held list, which reduce() leaves as it was.
    const CallList::Entries resumed = CallList::reduce(list, onCall(E::resume(id)), t2);
    QCOMPARE(resumed.first().heldAt, std::nullopt);
    const CallList::Entries hungUp = CallList::reduce(list, onCall(E::hangUp(id, t2)), t2);
    QCOMPARE(hungUp.first().heldAt, std::nullopt);
    // Ending the call clears the entry's hold time, but the ending state still remembers that the
    // call was on hold.
    QCOMPARE(hungUp.first().state.as<S::Ending>()->held, true);
}

void TestCallList::reducerKeepsUnrelatedEntries()
{
    const CallList::Entries list = answered({u"A"_qs, u"B"_qs});
    QCOMPARE(CallList::reduce(list, onCall(E::hangUp(u"Z"_qs, t1)), t1), list);
    // The reset event carries no call id, so it matches no entry and the list stays the same.
    // Emptying the list takes the separate Reset action in the next line.
    QCOMPARE(CallList::reduce(list, onCall(E::reset()), t1), list);
    QCOMPARE(CallList::reduce(list, CallList::Reset{}, t1), CallList::Entries{});

    CallList::Entries changed = CallList::reduce(list, CallList::Muted{u"B"_qs, true}, t1);
    changed = CallList::reduce(changed, CallList::CallerHears{u"B"_qs, u"Music on hold"_qs}, t1);
    // Both actions name B, so the entry for A must compare equal in full.
    QCOMPARE(changed.first(), list.first());
    QVERIFY(changed.last().muted);
    QCOMPARE(changed.last().callerHears, u"Music on hold"_qs);
    changed = CallList::reduce(changed, CallList::CallerHears{u"B"_qs, std::nullopt}, t1);
    QCOMPARE(changed.last().callerHears, std::nullopt);

    // A failed call leaves the list when dismissed.
    const CallList::Entries failed = reduceAll({add(u"C"_qs), onCall(E::failed(u"C"_qs, u"x"_qs))}, list);
    QCOMPARE(failed.size(), 3);
    // Dismissal removes the entry instead of leaving an idle one behind, so the list equals the
    // one from before C was added.
    QCOMPARE(CallList::reduce(failed, onCall(E::dismiss(u"C"_qs)), t1), list);
}

void TestCallList::addDropsFinishedEntries()
{
    CallList::Entries list = answered({u"A"_qs, u"B"_qs}, {u"B"_qs});
    // Both events are needed, in this order: the first only starts the ending, and the second
    // makes the call finished.
    list = reduceAll({onCall(E::hangUp(u"A"_qs, t1)), onCall(E::hungUp(u"A"_qs))}, list);
    const CallEntry heldEntry = list.last();
    list = CallList::reduce(list, CallList::Add{u"C"_qs, to, true, CallParty{u"Ann"_qs, {}, {}}, u"B"_qs}, t1);
    // There were two entries and one was added, yet the size is still two: the finished A is
    // dropped and the held B stays, with the new call after it.
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.first(), heldEntry);
    const CallEntry &added = list.last();
    QCOMPARE(added.id, u"C"_qs);
    QVERIFY(added.state == CallState(S::Creating{{u"C"_qs, to, true}}));
    QCOMPARE(added.consultFor, u"B"_qs);
    QCOMPARE(added.party.name, u"Ann"_qs);
    QVERIFY(!added.muted);
}

// The expected check names a kind of obstacle and, where one call is in the way, its id.
void TestCallList::newCallBlocker_data()
{
    using K = CallList::NewCallCheck::Kind;
    QTest::addColumn<CallList::Entries>("list");
    QTest::addColumn<bool>("skipLimit");
    QTest::addColumn<CallList::NewCallCheck>("expected");
    const CallList::Entries threeHeld = answered({u"A"_qs, u"B"_qs, u"C"_qs}, {u"A"_qs, u"B"_qs, u"C"_qs});
    QTest::newRow("three held, limited") << threeHeld << false << CallList::NewCallCheck{K::tooMany, {}};
    // With the limit skipped, three held calls no longer stand in the way, since none of them is
    // active.
    QTest::newRow("three held, answering") << threeHeld << true << CallList::NewCallCheck{K::clear, {}};
    QTest::newRow("empty") << CallList::Entries{} << false << CallList::NewCallCheck{K::clear, {}};
    // A is already on hold, so the answer points at B, the call that has to be held first.
    QTest::newRow("active in front") << answered({u"A"_qs, u"B"_qs}, {u"A"_qs}) << false
                                     << CallList::NewCallCheck{K::holdFirst, u"B"_qs};
    // A has only been added and is still being created. Skipping the limit does not help, because
    // that flag lifts only the limit on the number of calls.
    QTest::newRow("still connecting") << reduceAll({add(u"A"_qs)}, answered({u"H"_qs}, {u"H"_qs})) << true
                                      << CallList::NewCallCheck{K::stillConnecting, u"A"_qs};
}

void TestCallList::newCallBlocker()
{
    QFETCH(CallList::Entries, list);
    QFETCH(bool, skipLimit);
    QFETCH(CallList::NewCallCheck, expected);
    QVERIFY(CallList::newCallBlocker(list, skipLimit) == expected);
}

void TestCallList::canResume()
{
    const CallList::Entries twoHeld = answered({u"A"_qs, u"B"_qs}, {u"A"_qs, u"B"_qs});
    // Held calls do not count as current, so with both on hold there is none.
    QCOMPARE(CallList::current(twoHeld), std::nullopt);
    QCOMPARE(CallList::held(twoHeld).size(), 2);
    QVERIFY(CallList::canResume(twoHeld, u"A"_qs));
    QVERIFY(!CallList::canResume(twoHeld, u"Z"_qs));

    const CallList::Entries heldAndActive = answered({u"A"_qs, u"B"_qs}, {u"A"_qs});
    QCOMPARE(CallList::current(heldAndActive)->id, u"B"_qs);
    // Another active call does not prevent a resume, as long as it has no transfer under way.
    QVERIFY(CallList::canResume(heldAndActive, u"A"_qs));
    QVERIFY(!CallList::canResume(heldAndActive, u"B"_qs)); // not held

    // B stays the active call, but its pending transfer takes it out of
    // currentActiveWithoutTransfer() and blocks resuming A.
    const auto transferring = CallList::reduce(heldAndActive, onCall(E::transferStarted(u"B"_qs, false, false)), t1);
    QVERIFY(!CallList::currentActiveWithoutTransfer(transferring));
    QVERIFY(!CallList::canResume(transferring, u"A"_qs));
    // C has only been added, so it is still being created, and that is already enough to block a
    // resume.
    const auto ringingInFront = reduceAll({add(u"C"_qs)}, twoHeld);
    QVERIFY(!CallList::canResume(ringingInFront, u"A"_qs));
}

// The number must be *26 followed by three to five digits and nothing more: "*26101" and
// "*2612345" match, while two or six digits do not.
void TestCallList::star26Code_data()
{
    QTest::addColumn<CallState>("state");
    QTest::addColumn<bool>("expected");
    const auto outgoing = [](const QString &number) { return CallState(S::Dialing{{id, number, false}, false}); };
    QTest::newRow("three digits") << outgoing(u"*26101"_qs) << true;
    QTest::newRow("five digits") << outgoing(u"*2612345"_qs) << true;
    QTest::newRow("two digits") << outgoing(u"*2610"_qs) << false;
    QTest::newRow("six digits") << outgoing(u"*26123456"_qs) << false;
    QTest::newRow("other code") << outgoing(u"*27101"_qs) << false;
    // The same number on an incoming call does not count, because there it was not dialled from
    // this side.
    QTest::newRow("incoming") << CallState(S::Ringing{{id, u"*26101"_qs, true}, false}) << false;
    // The nested braces fill only the call part. The check depends on the number and the
    // direction, so it still holds after the call has ended.
    QTest::newRow("ended outgoing") << CallState(S::Ended{{{id, u"*26101"_qs, false}}}) << true;
    QTest::newRow("idle") << CallState() << false;
}

void TestCallList::star26Code()
{
    QFETCH(CallState, state);
    QFETCH(bool, expected);
    QCOMPARE(state.isStar26Code(), expected);
}

// The answer is true for an outgoing call that is over and was not answered. Calls you gave up
// yourself count only when countYours is set.
void TestCallList::outgoingUnanswered_data()
{
    QTest::addColumn<CallState>("state");
    QTest::addColumn<bool>("countYours");
    QTest::addColumn<bool>("expected");
    const CallState ringingOut = run(outgoingTo({E::ringing(id)}));
    // Both endings branch from the same ringing call, so they differ only in who ended it.
    const CallState yours = ringingOut.apply(E::hangUp(id, t1));
    const CallState theirs = ringingOut.apply(E::remoteEnded(id, t1, false));
    QTest::newRow("you hung up") << yours << false << false;
    QTest::newRow("you hung up, counted") << yours << true << true;
    QTest::newRow("they hung up") << theirs << false << true;
    QTest::newRow("they hung up, ended") << theirs.apply(E::hungUp(id)) << false << true;
    QTest::newRow("they transferred it") << ringingOut.apply(E::remoteEnded(id, t1, true)) << false << true;
    // Answered at t0 before the other side ended it, so it does not count even though they hung
    // up.
    QTest::newRow("answered") << run(activeThen({E::remoteEnded(id, t1, false)})) << false << false;
    QTest::newRow("incoming") << run({E::start(id, to, true), E::remoteEnded(id, t1, false)}) << false << false;
    // The flag is set, yet the result is false because the call has not ended.
    QTest::newRow("still ringing") << ringingOut << true << false;
}

void TestCallList::outgoingUnanswered()
{
    QFETCH(CallState, state);
    QFETCH(bool, countYours);
    QFETCH(bool, expected);
    QCOMPARE(state.outgoingUnanswered(countYours), expected);
}

OSTRANE_TEST_MAIN(TestCallList)
#include "tst_CallList.moc"
