// Handing a real call off on loopback: blind transfer, park and voicemail drop, transfer into
// another call, their refusals and the 15-second watchdog, and consultation calls.

#include "ControlFixture.h"
#include "support/TestRegistry.h"

using namespace ostrane;
using ostrane::test::ControlFixture;
using ostrane::test::RecordedRequest;
using ostrane::test::StubResponse;

namespace {

using test::callId;
using Handoff = MacCallCoordinator::Handoff;

// Serves both as the greeting handed to a drop and as the expected result of preparing one. Its
// version is what the drop request has to send back.
VoicemailDropReady dropGreeting()
{
    return VoicemailDropReady{QStringLiteral("v2"), QStringLiteral("Greeting"), 12};
}

} // namespace

// Runs hand-offs through the whole coordinator, with a fixture that supplies Ann's call, the
// server and the media room. A test routes an answer, awaits the hand-off, then compares the
// request body, the mark on the call, the toast and the parked list. Where the caller leaves
// later, the test sets the SIP status to "hangup" itself; where time matters, it advances the
// fixture's clock.
class TestCallHandoff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The body is the expected request and the answer is the call status sent back. A finished
    // hand-off is told in one place: a transfer as a toast, a park or drop as text in the parked
    // list. The last column is the mark the call carries meanwhile.
    void handoffs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("marked");

        // Slot 3 in the request appears to the user as 703, just as slot 4 appears as 704 in a
        // later test.
        const QString parkedAnn = QStringLiteral("Parked in 703 · Ann");
        QTest::newRow("blind transfer, finished at once")
            << int(Handoff::Kind::number) << "transfer" << QJsonObject{{u"to"_qs, u"+15550199"_qs}} << "ended"
            << "Transferred Ann to Sales." << QString() << "pending";
        QTest::newRow("park in a slot") << int(Handoff::Kind::park) << "park" << QJsonObject{{u"slot"_qs, 3}} << "ended"
                                        << QString() << parkedAnn << "pending";
        // An empty body asks for any slot. No slot number is known then, so the text leaves it
        // out.
        QTest::newRow("park in any slot, left ringing")
            << int(Handoff::Kind::park) << "park" << QJsonObject{} << "active" << QString()
            << QStringLiteral("Parked · Ann") << "pending";
        QTest::newRow("voicemail drop") << int(Handoff::Kind::drop) << "voicemail-drop"
                                        << QJsonObject{{u"audio_file_id"_qs, u"af-1"_qs}, {u"version"_qs, u"v2"_qs}}
                                        << "ended" << QString()
                                        << QStringLiteral("Playing “Greeting”. You've left the call.") << "dropping";
    }

    void handoffs()
    {
        QFETCH(int, kind);
        QFETCH(QString, tail);
        QFETCH(QJsonObject, body);
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        QFETCH(QString, where);
        QFETCH(QString, marked);
        ControlFixture f;
        QCOMPARE(f.entry()->party.name, QStringLiteral("Ann"));
        f.api.route("POST", test::CallFixture::path(tail), StubResponse::data(f.call(answer)));
        // Replaced below for parks and drops. A park row with an empty body passes no slot, the
        // others slot 3.
        Handoff to = Handoff::number(QStringLiteral("+15550199"), QStringLiteral("Sales"));
        if (kind == int(Handoff::Kind::park))
            to = Handoff::park(body.isEmpty() ? std::nullopt : std::optional<qint64>(3));
        else if (kind == int(Handoff::Kind::drop))
            to = Handoff::drop(QStringLiteral("af-1"), dropGreeting());

        // The call shows the hand-off while the request is under way.
        QString seen;
        // Keeps the first mark that is not empty. It has to be caught by signal, because after an
        // "ended" answer the call is already gone when the await returns.
        auto watch = connect(f.coordinator, &MacCallCoordinator::callsChanged, &f.toasts, [&] {
            if (seen.isEmpty())
                seen = f.transferOf();
        });
        test::await(f.coordinator->transfer(callId.toLower(), to));
        // The handler writes to a local string that is destroyed before the fixture, so it must
        // not stay connected while the fixture shuts down.
        disconnect(watch);
        QCOMPARE(seen, marked);
        QCOMPARE(f.bodies("POST", f.path(tail)), QList<QJsonObject>{body});
        QCOMPARE(f.api.requestsTo("POST", f.path(tail)).first().header("Authorization"),
                 QByteArray("Bearer ") + ControlFixture::kCredential);

        if (answer == u"active") {
            // Still with this computer until the phone system takes the caller away.
            QCOMPARE(f.transferOf(), marked);
            f.media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("hangup"));
            QTRY_VERIFY(f.coordinator->lives().isEmpty());
        }
        // With an "ended" answer the call must be gone by now without waiting; the "active" case
        // has waited for it above.
        QVERIFY(f.coordinator->lives().isEmpty());
        // The end is recorded as a transfer and not as an ordinary hang-up, even where the far
        // side's status change ended the call.
        QCOMPARE(f.transferredEnd(), std::optional(true));
        QCOMPARE(f.toasts.message(), shown);
        QVERIFY(!f.toasts.isError());
        // A plain transfer has no entry, and value() then returns an empty string, which matches
        // that row's empty column.
        QCOMPARE(f.coordinator->parked().value(callId), where);
        // This computer still sends its own hang-up for the call. It goes out in the background,
        // so the count is polled.
        QTRY_COMPARE(f.api.requestsTo("POST", f.path(QStringLiteral("hangup"))).size(), 1);
    }

    // The error rows all carry the same code and message, so the status alone separates them: 422
    // and 503 are refusals, while after a 500 or a dropped connection the transfer may still have
    // happened.
    void refusedOrUncertain_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("definite");
        QTest::newRow("422 refused") << "422" << true;
        QTest::newRow("503 refused") << "503" << true;
        QTest::newRow("500 uncertain") << "500" << false;
        QTest::newRow("network failure") << "drop" << false;
    }

    void refusedOrUncertain()
    {
        QFETCH(QString, answer);
        QFETCH(bool, definite);
        ControlFixture f;
        f.api.route("POST", test::CallFixture::path(QStringLiteral("transfer")),
                    answer == u"drop" ? StubResponse::dropped()
                                      : ControlFixture::apiError(answer.toInt(), QStringLiteral("transfer_refused"),
                                                                 QStringLiteral("Sales is closed.")));
        test::await(f.coordinator->transfer(callId, Handoff::number(QStringLiteral("200"), QStringLiteral("Sales"))));
        QCOMPARE(f.api.requestsTo("POST", f.path(QStringLiteral("transfer"))).size(), 1);
        QVERIFY(f.coordinator->lives().contains(callId));
        if (definite) {
            // Undone at once and said; the watchdog is gone with the record.
            QCOMPARE(f.transferOf(), QString());
            QCOMPARE(f.toasts.message(), QStringLiteral("Sales is closed."));
            QVERIFY(f.toasts.isError());
            // The watchdog's full time passes without the call being marked "unconfirmed".
            f.advance(15);
            QCOMPARE(f.transferOf(), QString());
            return;
        }
        // The outcome is unknown, so the mark stays and nothing is said, neither success nor
        // error.
        QCOMPARE(f.transferOf(), QStringLiteral("pending"));
        QCOMPARE(f.toasts.message(), QString());
        f.advance(15);
        // After 15 seconds the mark changes but the record is kept. That is what lets a later
        // hang-up still be told as a transfer.
        QTRY_COMPARE(f.transferOf(), QStringLiteral("unconfirmed"));
        QCOMPARE(f.toasts.message(), QString());
        // The phone system did carry it out: the caller leaves, and the hand-off is told.
        f.media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("hangup"));
        QTRY_VERIFY(f.coordinator->lives().isEmpty());
        // The caller leaving counts as proof that the transfer worked, so the success toast
        // appears even though the request itself failed.
        QCOMPARE(f.transferredEnd(), std::optional(true));
        QCOMPARE(f.toasts.message(), QStringLiteral("Transferred Ann to Sales."));
    }

    // A refused park has to leave everything as it was, so that the user can go on talking or pick
    // another slot.
    void parkInATakenSlotKeepsTheCall()
    {
        ControlFixture f;
        f.api.route("POST", test::CallFixture::path(QStringLiteral("park")),
                    ControlFixture::apiError(409, QStringLiteral("park_slot_taken"),
                                             QStringLiteral("Park slot 703 is taken.")));
        test::await(f.coordinator->transfer(callId, Handoff::park(3)));
        QCOMPARE(f.bodies("POST", f.path(QStringLiteral("park"))), (QList<QJsonObject>{QJsonObject{{u"slot"_qs, 3}}}));

        // The call stays here, active and in its room, with nothing parked and nobody hung up.
        QVERIFY(f.coordinator->lives().contains(callId));
        QVERIFY(!f.media.clientLeft());
        QVERIFY(f.entry()->state.as<CallState::Active>());
        QCOMPARE(f.transferOf(), QString());
        QVERIFY(f.coordinator->parked().isEmpty());
        QCOMPARE(f.toasts.message(), QStringLiteral("Park slot 703 is taken."));
        QVERIFY(f.toasts.isError());
        // Passes the watchdog's time to show that the refused park left none running and that no
        // hang-up follows later.
        f.advance(15);
        QCOMPARE(f.transferOf(), QString());
        QVERIFY(f.api.requestsTo("POST", f.path(QStringLiteral("hangup"))).isEmpty());

        // Another slot may be tried at once.
        f.api.route("POST", test::CallFixture::path(QStringLiteral("park")),
                    StubResponse::data(f.call(QStringLiteral("ended"))));
        test::await(f.coordinator->transfer(callId, Handoff::park(4)));
        // The refused request is still in the server's list, so the new one is the last.
        QCOMPARE(f.bodies("POST", f.path(QStringLiteral("park"))).last(), (QJsonObject{{u"slot"_qs, 4}}));
        QVERIFY(f.coordinator->lives().isEmpty());
        QCOMPARE(f.coordinator->parked().value(callId), QStringLiteral("Parked in 704 · Ann"));
        QTRY_COMPARE(f.api.requestsTo("POST", f.path(QStringLiteral("hangup"))).size(), 1);
    }

    void transferIntoAnotherCallEndsBothLegs()
    {
        ControlFixture f;
        f.addCall(test::otherCallId, QStringLiteral("Bob"));
        f.api.route("POST", test::CallFixture::path(QStringLiteral("transfer")),
                    StubResponse::data(f.call(QStringLiteral("active"))));
        // The other call is named in lower case, but the request has to carry its id as the
        // coordinator holds it, in upper case.
        test::await(f.coordinator->transfer(callId, Handoff::call(test::otherCallId.toLower())));
        QCOMPARE(f.bodies("POST", f.path(QStringLiteral("transfer"))),
                 (QList<QJsonObject>{QJsonObject{{u"consult_call_id"_qs, test::otherCallId}}}));
        // Both legs carry the mark, because the transfer is finished when the two of them have
        // ended.
        QCOMPARE(f.transferOf(), QStringLiteral("pending"));
        QCOMPARE(f.transferOf(test::otherCallId), QStringLiteral("pending"));

        f.media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("hangup"));
        QTRY_VERIFY(!f.coordinator->lives().contains(callId));
        QCOMPARE(f.toasts.message(), QString()); // one leg is still here
        // Ended as if by the far side, yet recorded as transferred, since the leg belongs to the
        // hand-off. The toast waits for this last leg and names both people.
        f.coordinator->endCall(test::otherCallId, CallState::EndedBy::them);
        QCOMPARE(f.transferredEnd(test::otherCallId), std::optional(true));
        QCOMPARE(f.toasts.message(), QStringLiteral("Ann is now talking with Bob."));
    }

    void handoffsThatSendNothing()
    {
        ControlFixture f;
        // The route would accept a transfer, so an empty request list below shows that the
        // coordinator itself held the hand-offs back.
        f.api.route("POST", test::CallFixture::path(QStringLiteral("transfer")),
                    StubResponse::data(f.call(QStringLiteral("active"))));
        // Into a call that is not (or no longer) here; from a call that is no call id.
        test::await(f.coordinator->transfer(callId, Handoff::call(test::otherCallId)));
        test::await(f.coordinator->transfer(QStringLiteral("not-a-call"), Handoff::park()));
        f.addCall(test::otherCallId, QStringLiteral("Bob"));
        // Bob's call was here but has ended, and an ended call is no target either.
        f.coordinator->endCall(test::otherCallId, CallState::EndedBy::you);
        test::await(f.coordinator->transfer(callId, Handoff::call(test::otherCallId)));
        QVERIFY(f.api.requestsTo("POST", f.path(QStringLiteral("transfer"))).isEmpty());
        QCOMPARE(f.transferOf(), QString());

        // A second hand-off while one is under way.
        test::await(f.coordinator->transfer(callId, Handoff::number(QStringLiteral("200"), QStringLiteral("Sales"))));
        // The first hand-off was answered "active" and is still pending, so this one is dropped
        // without a request or a toast.
        test::await(f.coordinator->transfer(callId, Handoff::number(QStringLiteral("300"), QStringLiteral("Desk"))));
        QCOMPARE(f.api.requestsTo("POST", f.path(QStringLiteral("transfer"))).size(), 1);
        QCOMPARE(f.toasts.message(), QString());
    }

    void voicemailDropIsPreparedOnTheCall()
    {
        ControlFixture f;
        f.api.route("POST", test::CallFixture::path(QStringLiteral("voicemail-drop/prepare")),
                    StubResponse::data(
                        QJsonObject{{u"version"_qs, u"v2"_qs}, {u"name"_qs, u"Greeting"_qs}, {u"seconds"_qs, 12}}));
        // The lower-case id still finds the call, and the reply is turned into the value that a
        // drop is later given.
        const VoicemailDropReady ready =
            test::await(f.coordinator->prepareVoicemailDrop(callId.toLower(), QStringLiteral("af-1")));
        QCOMPARE(ready, dropGreeting());
        QCOMPARE(f.bodies("POST", f.path(QStringLiteral("voicemail-drop/prepare"))),
                 (QList<QJsonObject>{QJsonObject{{u"audio_file_id"_qs, u"af-1"_qs}}}));
        // This id is no call of the fixture, so preparing fails with a cancellation instead of
        // returning an empty result.
        QVERIFY_THROWS_EXCEPTION(
            CancelledError,
            test::await(f.coordinator->prepareVoicemailDrop(test::otherCallId, QStringLiteral("af-1"))));
    }

    void consultationCalls()
    {
        ControlFixture f;
        // Placing the consultation call holds the current one and names it.
        f.api.route("POST", test::CallFixture::path(QStringLiteral("hold")),
                    StubResponse::data(f.call(QStringLiteral("active"))));
        // The server refuses the new call, so it disappears again and leaves Ann's as the one live
        // call for the next steps.
        f.api.route("POST", QStringLiteral("calls"), ControlFixture::apiError(422));
        test::await(f.coordinator->addCall(QStringLiteral("+15550123"), CallParty{QStringLiteral("Cy"), {}, {}}));
        // Ann is put on hold before the new call's outcome is known, and its refusal comes later.
        QVERIFY(f.entry()->isHeld());
        QTRY_COMPARE(f.api.requestsTo("POST", QStringLiteral("calls")).size(), 1);
        const QJsonObject placed = f.bodies("POST", QStringLiteral("calls")).first();
        QCOMPARE(placed.value(QStringLiteral("to")).toString(), QStringLiteral("+15550123"));
        QCOMPARE(placed.value(QStringLiteral("consult_for")).toString(), callId);

        QTRY_COMPARE(f.coordinator->lives().size(), 1); // refused by the server

        // Completing it hands the first call into the consultation call.
        f.addCall(test::otherCallId, QStringLiteral("Bob"), callId);
        // The pair is found from either end: the consultation call leads to the first call, and
        // the first call to the consultation.
        QCOMPARE(f.coordinator->consultPartners(*f.entry(test::otherCallId)).first->id, callId);
        QCOMPARE(f.coordinator->consultPartners(*f.entry()).consultation->id, test::otherCallId);
        // A refusal keeps both calls here, so the same pair can be cancelled afterwards.
        f.api.route("POST", test::CallFixture::path(QStringLiteral("transfer")), ControlFixture::apiError(409));
        test::await(f.coordinator->completeTransfer());
        QCOMPARE(f.bodies("POST", f.path(QStringLiteral("transfer"))),
                 (QList<QJsonObject>{QJsonObject{{u"consult_call_id"_qs, test::otherCallId}}}));

        // Cancelling it ends it and takes the first call off hold.
        f.api.route("POST", test::CallFixture::path(QStringLiteral("resume")),
                    StubResponse::data(f.call(QStringLiteral("active"))));
        // Cancelling works in two parts: it ends the consultation call, then resumes the first.
        // Both show in the local state at once, while their requests are polled for below.
        test::await(f.coordinator->cancelConsult());
        QVERIFY(!f.coordinator->lives().contains(test::otherCallId));
        QVERIFY(!f.entry()->isHeld());
        QTRY_COMPARE(f.api.requestsTo("POST", f.path(QStringLiteral("hangup"), test::otherCallId)).size(), 1);
        QTRY_COMPARE(f.api.requestsTo("POST", f.path(QStringLiteral("resume"))).size(), 1);
        QVERIFY(!f.coordinator->consultPartners(*f.entry()).consultation);

        // Without a consultation call both do nothing.
        const qsizetype sent = f.api.requests().size();
        test::await(f.coordinator->completeTransfer());
        test::await(f.coordinator->cancelConsult());
        // Comparing the total number of requests catches one of any kind, not just a transfer or a
        // hang-up.
        QCOMPARE(f.api.requests().size(), sent);
    }

    void consultationCarriesAudioUntilCompleted()
    {
        ControlFixture f;
        f.consult(QStringLiteral("+15550123"), QStringLiteral("Cy"), QStringLiteral("consult-room"));
        // A failed check inside the helper returns from the helper alone, so the test has to stop
        // here itself before it uses a call that was not set up.
        if (QTest::currentTestFailed())
            return;
        const QString consultation = f.placed;
        // The far side joins the room under "sip-" and the call id in lower case, the same form
        // the connection rules expect for a placed call.
        const QString cySide = u"sip-"_qs + consultation.toLower();

        // Consulting: this computer and Cy hear each other, and Ann, on hold, hears nothing.
        const auto fromCy = f.playedOf(consultation);
        // Audio levels take time to build up, so these checks poll for up to ten seconds. The two
        // directions are checked separately, and then that Ann's side has gone quiet.
        QTRY_VERIFY_WITH_TIMEOUT(f.media.heardLevelOf(cySide) > ControlFixture::kAudible, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ControlFixture::played(*fromCy, ControlFixture::kFurtherLevel), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(f.media.heardLevelOf(u"sip-caller"_qs) < ControlFixture::kSilent, 10000);

        // Completed: Ann goes to Cy, and this computer leaves both rooms.
        f.api.route("POST", test::CallFixture::path(QStringLiteral("transfer")),
                    StubResponse::data(f.call(QStringLiteral("ended"))));
        test::await(f.coordinator->completeTransfer());
        QCOMPARE(f.bodies("POST", f.path(QStringLiteral("transfer"))),
                 (QList<QJsonObject>{QJsonObject{{u"consult_call_id"_qs, consultation}}}));
        // The "ended" answer closes both legs at once, so no hang-up from the media side is needed
        // here.
        QVERIFY(f.coordinator->lives().isEmpty());
        QCOMPARE(f.transferredEnd(), std::optional(true));
        QCOMPARE(f.transferredEnd(consultation), std::optional(true));
        QCOMPARE(f.toasts.message(), QStringLiteral("Ann is now talking with Cy."));
        // Leaving is checked for both rooms, Ann's and the consultation's, since each call has its
        // own.
        QTRY_VERIFY_WITH_TIMEOUT(f.media.clientLeft() && f.media.clientLeft(u"consult-room"_qs), 10000);
    }

    void consultationEndedByTheFarSideFirst()
    {
        ControlFixture f;
        f.api.route("POST", test::CallFixture::path(QStringLiteral("hold")),
                    StubResponse::data(f.call(QStringLiteral("active"))));
        QVERIFY(test::await(f.coordinator->hold(callId)));
        f.addCall(test::otherCallId, QStringLiteral("Bob"), callId);
        f.coordinator->endCall(test::otherCallId, CallState::EndedBy::them);
        // The value false says that the call ended without a transfer; an empty optional would not
        // match.
        QCOMPARE(f.transferredEnd(test::otherCallId), std::optional(false));
        QVERIFY(!f.coordinator->consultPartners(*f.entry()).consultation);
        // Nothing is left to complete or cancel; the first call waits on hold for the user.
        test::await(f.coordinator->completeTransfer());
        test::await(f.coordinator->cancelConsult());
        QVERIFY(f.api.requestsTo("POST", f.path(QStringLiteral("transfer"))).isEmpty());
        // The first call is not resumed by itself when the consultation ends, so the user does not
        // suddenly become audible to Ann.
        QVERIFY(f.entry()->isHeld());
        QCOMPARE(f.toasts.message(), QString());
    }

    // The limit of three has to be checked before anything else is done. Placing a call normally
    // holds the current one first, so a late check would leave Ann on hold for a call that is not
    // placed.
    void noFourthCall()
    {
        ControlFixture f;
        f.addCall(test::otherCallId, QStringLiteral("Bob"));
        f.addCall(test::thirdCallId, QStringLiteral("Cy"));
        test::await(f.coordinator->addCall(QStringLiteral("+15550123"), CallParty{QStringLiteral("Di"), {}, {}}));
        QCOMPARE(f.toasts.message(), QStringLiteral("You have three calls. End one first."));
        QVERIFY(!f.entry()->isHeld());
        QVERIFY(f.api.requestsTo("POST", QStringLiteral("calls")).isEmpty());
    }
};

OSTRANE_TEST_MAIN(TestCallHandoff)
#include "tst_CallHandoff.moc"
