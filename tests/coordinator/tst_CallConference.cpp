// Conference calls on loopback: starting one, merging calls into it with the 15-second merge
// watchdog, reading its roster, and the room's and the members' actions.

#include "ControlFixture.h"
#include "support/TestRegistry.h"

using namespace ostrane;
using ostrane::test::ControlFixture;
using ostrane::test::StubResponse;

namespace {

using test::callId;

// Only the id, the name and the you flag vary. The you flag also sets host, so the member that is
// this user hosts the room, while ends_conference stays false even for that member.
QJsonObject conferenceMemberJson(int id, const QString &name, bool you)
{
    return QJsonObject{
        {u"id"_qs, id},         {u"name"_qs, name},  {u"talking"_qs, false}, {u"muted"_qs, false},
        {u"on_hold"_qs, false}, {u"away"_qs, false}, {u"host"_qs, you},      {u"ends_conference"_qs, false},
        {u"you"_qs, you}};
}

// Bo is second in the array and has id 2, which is why the cases below take him with members.at(1)
// and expect paths with members/2. The live flag alone tells a running room from one that is over.
QJsonObject conferenceRoomJson(bool live)
{
    const QJsonArray members{conferenceMemberJson(1, u"Me"_qs, true), conferenceMemberJson(2, u"Bo"_qs, false)};
    return QJsonObject{{u"id"_qs, u"room-9"_qs},
                       {u"live"_qs, live},
                       {u"max_members"_qs, 10},
                       {u"locked"_qs, false},
                       {u"members"_qs, members}};
}

// The conference_id in a call's record is how the coordinator learns which room the call belongs
// to. The record is taken by value, so the caller's own copy stays without a room.
QJsonObject callInRoom(QJsonObject call)
{
    call.insert(u"conference_id"_qs, u"room-9"_qs);
    return call;
}

} // namespace

// Qt Test runs each private slot as a case, except those ending in _data, which fill the rows for
// the slot of the same name. Because the class is declared in a .cpp file, its generated moc code
// has to be included at the end.
class TestCallConference : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void conferenceRoomAndItsActions()
    {
        ControlFixture f;
        // The answer to the POST names room-9, and that id leads to the GET routed next. Without
        // the conference_id there would be no room to read and both maps checked below would stay
        // empty.
        f.api.route("POST", test::CallFixture::path(u"conference"_qs),
                    StubResponse::data(callInRoom(f.call(u"active"_qs))));
        f.api.route("GET", u"conferences/room-9"_qs, StubResponse::data(conferenceRoomJson(true)));
        test::await(f.coordinator->conference(callId));
        const auto started = f.api.requestsTo("POST", test::CallFixture::path(u"conference"_qs));
        QCOMPARE(started.size(), 1);
        // Starting a conference without a second call sends no body at all, whereas a merge sends
        // merge_call_id to the same path.
        QCOMPARE(started.first().body, QByteArray());
        // Both maps are keyed by the call's id, not the room's: rooms() gives the room id for a
        // call, and roomViews() gives the roster last read for it.
        QCOMPARE(f.coordinator->rooms().value(callId), u"room-9"_qs);
        QCOMPARE(f.coordinator->roomViews().value(callId).members.size(), 2);

        // Room actions go without a body, and the roster is read again after each.
        f.api.route("POST", u"conferences/room-9/mute-others"_qs, StubResponse::data(QJsonValue::Null));
        test::await(f.coordinator->conferenceAction(callId, u"mute-others"_qs));
        QCOMPARE(f.api.requestsTo("POST", u"conferences/room-9/mute-others"_qs).first().body, QByteArray());
        // One read came from starting the conference and one from mute-others, which makes two.
        QCOMPARE(f.api.requestsTo("GET", u"conferences/room-9"_qs).size(), 2);
        QCOMPARE(f.toasts.message(), QString());

        // Bo is copied because value() hands back a temporary room, so a reference to its member
        // would dangle. The copy also stays usable while later actions replace the roster.
        const ConferenceMember bo = f.coordinator->roomViews().value(callId).members.at(1);
        f.api.route("POST", u"conferences/room-9/members/2/kick"_qs, StubResponse::data(QJsonValue::Null));
        test::await(f.coordinator->memberAction(callId, bo, u"kick"_qs));
        QCOMPARE(f.api.requestsTo("POST", u"conferences/room-9/members/2/kick"_qs).size(), 1);
        QCOMPARE(f.toasts.message(), u"Bo was removed."_qs);
        QVERIFY(!f.toasts.isError());

        // A dropped request brings no answer and so no message from the API, which leaves the
        // coordinator to show its own general text.
        f.api.route("POST", u"conferences/room-9/members/2/mute"_qs, StubResponse::dropped());
        test::await(f.coordinator->memberAction(callId, bo, u"mute"_qs));
        QCOMPARE(f.toasts.message(), u"That didn't work. Try again."_qs);
        // Two reads were counted before; the kick and the failed mute add one each, giving four. A
        // failed action therefore still refreshes the roster.
        QCOMPARE(f.api.requestsTo("GET", u"conferences/room-9"_qs).size(), 4);

        // The room is over: forgotten, and its actions send nothing.
        f.api.route("GET", u"conferences/room-9"_qs, StubResponse::data(conferenceRoomJson(false)));
        test::await(f.coordinator->refreshRoom(callId));
        QVERIFY(f.coordinator->rooms().isEmpty());
        QVERIFY(f.coordinator->roomViews().isEmpty());
        // Counting all requests, not just those to the lock path, also catches a stray roster read
        // for the forgotten room.
        const qsizetype sent = f.api.requests().size();
        test::await(f.coordinator->conferenceAction(callId, u"lock"_qs));
        QCOMPARE(f.api.requests().size(), sent);
    }

    void conferenceFailures_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        // A refusal shows the API's own message. An answer that can't be read as a call has no
        // message to pass on, so the coordinator's own text is expected instead.
        QTest::newRow("refused") << true << "No conference line.";
        QTest::newRow("unreadable answer") << false << "The conference call didn't start. Try again.";
    }

    void conferenceFailures()
    {
        QFETCH(bool, refused);
        QFETCH(QString, shown);
        ControlFixture f;
        // The second row is a successful answer whose data is a plain string, so the failure comes
        // from reading the record and not from the HTTP status.
        f.api.route("POST", test::CallFixture::path(u"conference"_qs),
                    refused ? ControlFixture::apiError(409, u"no_line"_qs, u"No conference line."_qs)
                            : StubResponse::data(u"not a call"_qs));
        test::await(f.coordinator->conference(callId));
        QCOMPARE(f.toasts.message(), shown);
        QVERIFY(f.toasts.isError());
        QVERIFY(f.coordinator->rooms().isEmpty());
    }

    void mergeIntoTheConferenceCompletesWhenTheCallLeaves()
    {
        ControlFixture f;
        f.addCall(test::otherCallId, u"Bob"_qs);
        // The room is put in place directly, without calling conference(), so the first call
        // already counts as a conference before the merge starts.
        f.coordinator->control().setRooms({{callId, u"room-9"_qs}});
        f.api.route("POST", test::CallFixture::path(u"conference"_qs),
                    StubResponse::data(callInRoom(f.call(u"active"_qs))));
        // The merged call's own record reading ended is what completes the merge. While it still
        // reads active, the call stays in the merging state, as in mergeWalksTheCandidatesInOrder.
        f.api.route("GET", test::CallFixture::path({}, test::otherCallId),
                    StubResponse::data(f.call(u"ended"_qs, test::otherCallId)));
        f.api.route("GET", u"conferences/room-9"_qs, StubResponse::data(conferenceRoomJson(true)));

        // Merging the other call: the conference call hosts it.
        test::await(f.coordinator->merge(test::otherCallId));
        // Though merge() was given Bob's call, the request goes to the call that has the room and
        // names Bob's as the one to bring in.
        QCOMPARE(f.bodies("POST", f.path(u"conference"_qs)),
                 (QList<QJsonObject>{QJsonObject{{u"merge_call_id"_qs, test::otherCallId}}}));
        QVERIFY(!f.coordinator->lives().contains(test::otherCallId));
        // The end has to be marked as transferred. Comparing with an optional holding true also
        // fails when there is no value at all.
        QCOMPARE(f.transferredEnd(test::otherCallId), std::optional(true));
        QVERIFY(f.coordinator->control().transfers().isEmpty());
        // The roster is read separately from the merge, so it may arrive after merge() has
        // finished and has to be waited for.
        QTRY_COMPARE(f.coordinator->roomViews().value(callId).members.size(), 2);
        // This takes the clock through the 15 seconds of the watchdog. As the transfer is already
        // cleared, no failure message may appear.
        f.advance(15);
        QCOMPARE(f.toasts.message(), QString());
        QCOMPARE(f.transferOf(), QString());
    }

    void mergedCallsHearEachOther()
    {
        ControlFixture f;
        // Bob as loud as Ann: the speaker plays one mix of every far side, so the two are
        // told apart by the mix growing 3 dB louder once both are heard.
        f.consult(u"+15550123"_qs, u"Bob"_qs, u"bob-room"_qs, ControlFixture::kEqualTone);
        // A failed check inside a helper returns from that helper alone, so the case has to stop
        // here itself or it would go on without a second call.
        if (QTest::currentTestFailed())
            return;
        const QString bob = f.placed;
        // The far side's identity in the room is "sip-" followed by the call id in lower case, so
        // it has to be built from the id of the call just placed.
        const QString bobSide = u"sip-"_qs + bob.toLower();
        const QString annTrack = f.media.sipTrackSid();
        QTRY_VERIFY_WITH_TIMEOUT(f.media.heardLevelOf(bobSide) > ControlFixture::kAudible, 10000);

        // The phone system bridges Bob into Ann's call and ends his call with this computer.
        f.api.route("POST", test::CallFixture::path(u"conference"_qs),
                    StubResponse::data(callInRoom(f.call(u"active"_qs))));
        f.api.route("GET", test::CallFixture::path({}, bob),
                    StubResponse::data(f.call(u"ended"_qs, bob, u"outbound"_qs)));
        f.api.route("GET", u"conferences/room-9"_qs, StubResponse::data(conferenceRoomJson(true)));
        f.api.route("POST", test::CallFixture::path(u"resume"_qs), StubResponse::data(f.call(u"active"_qs)));
        test::await(f.coordinator->merge(callId));
        QCOMPARE(f.bodies("POST", f.path(u"conference"_qs)),
                 (QList<QJsonObject>{QJsonObject{{u"merge_call_id"_qs, bob}}}));
        QCOMPARE(f.transferredEnd(bob), std::optional(true));
        QTRY_VERIFY_WITH_TIMEOUT(f.media.clientLeft(u"bob-room"_qs), 10000);
        // Ann's call, the host, comes off hold and hears her again.
        QTRY_VERIFY(!f.entry()->isHeld());
        QCOMPARE(f.api.requestsTo("POST", f.path(u"resume"_qs)).size(), 1);
        // The list logs each change as the track's sid with ":1" for subscribed or ":0" for
        // unsubscribed. Looking at the last entry shows the state it settled in, and the check for
        // an empty list has to come first because last() needs an entry.
        QTRY_VERIFY(!f.media.subscriptions().isEmpty() && f.media.subscriptions().last() == annTrack + u":1"_qs);

        // In the conference this computer hears both far sides, and both hear it.
        const auto played = f.playedOf(callId);
        f.media.moveSipParticipant(bobSide, {});
        QTRY_VERIFY_WITH_TIMEOUT(ControlFixture::played(*played, ControlFixture::kCallerLevel), 10000);
        // Two equally loud tones carry twice the power of one, and 10·log10(2) is about 3 dB. With
        // 1 dB allowed for tolerance, one voice alone still falls about 2 dB short.
        QTRY_VERIFY_WITH_TIMEOUT(ControlFixture::playedAtLeast(*played, ControlFixture::kBothLevel - 1), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(f.media.heardLevelOf(u"sip-caller"_qs) > ControlFixture::kAudible, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(f.media.heardLevelOf(bobSide) > ControlFixture::kAudible, 10000);
        QCOMPARE(f.coordinator->rooms().value(callId), u"room-9"_qs);
        QCOMPARE(f.toasts.message(), QString());
    }

    void everyFarSideIsHeardAfterTheResume_data()
    {
        QTest::addColumn<bool>("bridgedDuringTheHold");
        QTest::newRow("second far side in the room before the hold") << false;
        QTest::newRow("second far side bridged in during the hold") << true;
    }

    void everyFarSideIsHeardAfterTheResume()
    {
        QFETCH(bool, bridgedDuringTheHold);
        ControlFixture f;
        // Bob as loud as Ann: the speaker plays one mix, 3 dB louder only while both are heard.
        const QString ann = u"sip-caller"_qs;
        const QString bob = u"sip-bob"_qs;
        const QString annTrack = f.media.sipTrackSid();
        const QMap<QString, QString> active{{u"sip.callStatus"_qs, u"active"_qs}};
        const auto played = f.playedOf(callId);
        // In this row both far sides are heard before the hold, so the hold has two running tracks
        // to stop. In the other row Bob's track first appears while the call is already held.
        if (!bridgedDuringTheHold) {
            f.media.addSipParticipant(bob, active, {}, ControlFixture::kEqualTone);
            QTRY_VERIFY_WITH_TIMEOUT(ControlFixture::playedAtLeast(*played, ControlFixture::kBothLevel - 1), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(f.media.heardLevelOf(bob) > ControlFixture::kAudible, 10000);
        }

        f.api.route("POST", test::CallFixture::path(u"hold"_qs), StubResponse::data(f.call(u"active"_qs)));
        f.api.route("POST", test::CallFixture::path(u"resume"_qs), StubResponse::data(f.call(u"active"_qs)));
        QVERIFY(test::await(f.coordinator->hold(callId)));
        QVERIFY(f.entry()->isHeld());
        if (bridgedDuringTheHold)
            f.media.addSipParticipant(bob, active, {}, ControlFixture::kEqualTone);
        // The same getter gave Ann's track before Bob joined, so the two readings must stay on
        // either side of his arrival in both rows.
        const QString bobTrack = f.media.sipTrackSid();
        // On hold neither far side is played, and neither hears this computer.
        QTRY_VERIFY_WITH_TIMEOUT(f.media.subscriptions().contains(annTrack + u":0"_qs), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(f.media.subscriptions().contains(bobTrack + u":0"_qs), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!played->isEmpty() && played->last() < ControlFixture::kSilent, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(f.media.heardLevelOf(ann) < ControlFixture::kSilent, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(f.media.heardLevelOf(bob) < ControlFixture::kSilent, 10000);

        // After the resume the speaker plays both together, and both hear this computer.
        played->clear();
        // The recorded levels were emptied first because, in the first row, the loud readings from
        // before the hold would satisfy the check on the mix at once.
        QVERIFY(test::await(f.coordinator->resume(callId)));
        QTRY_VERIFY(!f.entry()->isHeld());
        QTRY_VERIFY_WITH_TIMEOUT(ControlFixture::playedAtLeast(*played, ControlFixture::kBothLevel - 1), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(f.media.heardLevelOf(ann) > ControlFixture::kAudible, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(f.media.heardLevelOf(bob) > ControlFixture::kAudible, 10000);
        QCOMPARE(f.toasts.message(), QString());
    }

    void mergeWalksTheCandidatesInOrder()
    {
        ControlFixture f;
        f.addCall(test::otherCallId, u"Bob"_qs);
        f.addCall(test::thirdCallId, u"Cy"_qs);
        // Each merge is accepted, but the records read next still say active, so neither call has
        // left yet and both stay merging.
        f.api.route("POST", test::CallFixture::path(u"conference"_qs), StubResponse::data(f.call(u"active"_qs)));
        f.api.route("GET", test::CallFixture::path({}, test::otherCallId),
                    StubResponse::data(f.call(u"active"_qs, test::otherCallId)));
        f.api.route("GET", test::CallFixture::path({}, test::thirdCallId),
                    StubResponse::data(f.call(u"active"_qs, test::thirdCallId)));
        QCOMPARE(f.coordinator->mergeCandidates(callId).size(), 2);
        test::await(f.coordinator->merge(callId));
        // One merge() sends a request for each candidate, in the order the calls were added:
        // Bob's, then Cy's.
        QCOMPARE(f.bodies("POST", f.path(u"conference"_qs)),
                 (QList<QJsonObject>{QJsonObject{{u"merge_call_id"_qs, test::otherCallId}},
                                     QJsonObject{{u"merge_call_id"_qs, test::thirdCallId}}}));
        // Both are merging now, so neither is a candidate any more.
        QCOMPARE(f.transferOf(test::otherCallId), u"merging"_qs);
        QVERIFY(f.coordinator->mergeCandidates(callId).isEmpty());
        const qsizetype sent = f.api.requests().size();
        test::await(f.coordinator->merge(callId));
        QCOMPARE(f.api.requests().size(), sent);
    }

    void mergeFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("definite");
        // A 503 is taken as a firm refusal, so the merge is dropped at once. A 504 means a gateway
        // stopped waiting and the merge may still go through, so the call stays merging until the
        // watchdog decides.
        QTest::newRow("503 at once") << 503 << true;
        QTest::newRow("504 after the watchdog") << 504 << false;
    }

    void mergeFailures()
    {
        QFETCH(int, status);
        QFETCH(bool, definite);
        ControlFixture f;
        f.addCall(test::otherCallId, u"Bob"_qs);
        // Both rows carry the same code and message, so any difference in behaviour comes from the
        // status alone.
        f.api.route("POST", test::CallFixture::path(u"conference"_qs),
                    ControlFixture::apiError(status, u"merge_failed"_qs, u"Bob can't join."_qs));
        f.api.route("GET", test::CallFixture::path(), StubResponse::data(callInRoom(f.call(u"active"_qs))));
        test::await(f.coordinator->conference(callId, test::otherCallId));
        // Either way the host's room is learnt from its record.
        QCOMPARE(f.coordinator->rooms().value(callId), u"room-9"_qs);
        if (definite) {
            QCOMPARE(f.toasts.message(), u"Bob can't join."_qs);
            QCOMPARE(f.transferOf(test::otherCallId), QString());
        } else {
            QCOMPARE(f.toasts.message(), QString());
            QCOMPARE(f.transferOf(test::otherCallId), u"merging"_qs);
        }
        // Clearing the refusal's message first means that whatever shows after the 15 seconds came
        // from the watchdog. The firm refusal must add nothing, as its merge was already dropped.
        f.toasts.dismiss();
        f.advance(15);
        QTRY_COMPARE(f.transferOf(test::otherCallId), QString());
        QCOMPARE(f.toasts.message(), definite ? QString() : u"The merge didn't go through."_qs);
        // A failed merge must not cost the user the call: it is still up in both rows.
        QVERIFY(f.coordinator->lives().contains(test::otherCallId));
    }
};

OSTRANE_TEST_MAIN(TestCallConference)
#include "tst_CallConference.moc"
