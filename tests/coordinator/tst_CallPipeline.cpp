// Answering and placing calls up to the media room: the checks before a call starts, the
// claim with its retries, and every way the road can fail, against the stand-in API.

#include "CallFixture.h"
#include "coordinator/registration/Registration.h"
#include "foundation/core/TransportFailureText.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>

using namespace ostrane;
using ostrane::test::CallFixture;
using ostrane::test::RecordedRequest;
using ostrane::test::StubResponse;

namespace {

using test::callId;

// Gives an empty string both for a call that is not listed and for one in another state, so
// polling it until a message appears also waits for the failure itself.
QString failureOf(const CallFixture &f, const QString &id = callId)
{
    const auto entry = f.entry(id);
    const auto *failed = entry ? entry->state.as<CallState::Failed>() : nullptr;
    return failed ? failed->message : QString();
}

// An entry put straight into the list, with no live call behind it. That is enough for the checks
// before placing, and it lets a test assert that no live call was started. The party's name, Cy,
// turns up in the "still connecting" text.
CallEntry activeEntry(const QString &id)
{
    CallState::Active active;
    active.callId = id;
    active.to = QStringLiteral("+15550100");
    return CallEntry{.id = id, .state = active, .party = CallParty{QStringLiteral("Cy")}};
}

} // namespace

// The server's side of each scenario is set up as routes before the call is answered or placed.
// Where the id of a placed call is needed, it is taken from the request, since the app chooses it.
// Retry waits run on the manual clock, while the stub's delays run in real time.
class TestCallPipeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row breaks one condition of answering. The first two carry an empty server record,
    // because the offer's phase or the microphone is what refuses them; the others have a good
    // offer and let the record decide.
    void answerRefusals_data()
    {
        QTest::addColumn<QString>("offerPhase");
        QTest::addColumn<bool>("micDenied");
        QTest::addColumn<QJsonObject>("serverCall");
        QTest::addColumn<QString>("toast");
        // Still ringing by its status, so only the claimed_elsewhere flag can cause the refusal.
        QJsonObject elsewhere = test::CallFixture::record(QStringLiteral("ringing"));
        elsewhere.insert(QStringLiteral("claimed_elsewhere"), true);
        // An empty text means a silent refusal: no toast and no error.
        const QString none;
        QTest::newRow("offer not ringing") << "ended" << false << QJsonObject() << none;
        QTest::newRow("microphone denied")
            << "ringing" << true << QJsonObject()
            << "The desktop app can't use your microphone. Check the input device and its level in your "
               "desktop's sound settings, and allow the microphone when your desktop asks, then try again.";
        QTest::newRow("answered elsewhere")
            << "ringing" << false << elsewhere << "This call was answered on another device.";
        QTest::newRow("ended") << "ringing" << false << test::CallFixture::record(QStringLiteral("ended"))
                               << "This call has ended.";
        QTest::newRow("already accepted here")
            << "ringing" << false << test::CallFixture::record(QStringLiteral("ringing"), true)
            << "This call has ended.";
    }

    void answerRefusals()
    {
        QFETCH(QString, offerPhase);
        QFETCH(bool, micDenied);
        QFETCH(QJsonObject, serverCall);
        QFETCH(QString, toast);
        CallFixture f;
        f.api.route("GET", test::CallFixture::path(), StubResponse::data(serverCall));
        f.offer();
        if (offerPhase != u"ringing") {
            // A changed copy of the offers, which has no effect until it is set back through the
            // offer part.
            auto offers = f.coordinator->offers();
            offers.first().phase = CallBarWords::IncomingPhase::ended;
            f.coordinator->offerPart().setOffers(offers);
        }
        if (micDenied)
            f.coordinator->registration().setMicrophone(MacCallCoordinator::Microphone::denied);

        test::await(f.coordinator->answer(callId));
        QCOMPARE(f.toasts.message(), toast);
        QCOMPARE(f.toasts.isError(), !toast.isEmpty());
        // A refusal must also clear the mark of the call being answered, and leave neither a live
        // call nor a list entry behind.
        QCOMPARE(f.coordinator->answering(), std::nullopt);
        QVERIFY(f.coordinator->lives().isEmpty());
        QVERIFY(f.coordinator->calls().isEmpty());
        // No claim went out, so the server still has the call as it was.
        QVERIFY(f.api.requestsTo("POST", f.path(QStringLiteral("answer"))).isEmpty());
    }

    // The delayed record keeps the first answer in its checks while the second one is made. A
    // single read of the call shows that the second answer did not start the checks over.
    void secondAnswerWaitsForTheFirst()
    {
        CallFixture f;
        f.api.route("GET", test::CallFixture::path(),
                    StubResponse::data(test::CallFixture::record(QStringLiteral("ringing"))).withDelay(100));
        // Refuses the claim, so the test ends without a media room.
        f.api.route("POST", test::CallFixture::path(QStringLiteral("answer")), StubResponse::json(409, QJsonObject{}));
        f.offer();
        auto first = f.coordinator->answer(callId);
        // Set as soon as answer() is called, before its request has come back; this is what the
        // second call meets.
        QCOMPARE(f.coordinator->answering(), std::optional(callId));
        test::await(f.coordinator->answer(callId));
        test::await(std::move(first));
        QCOMPARE(f.api.requestsTo("GET", f.path()).size(), 1);
    }

    // Both rows make four claims. With three drops the fourth is answered with a record; with four
    // drops it is lost too and the record is never served.
    void incomingClaimRetriesAfterNetworkFailures_data()
    {
        QTest::addColumn<int>("drops");
        QTest::newRow("three, then claimed") << 3;
        QTest::newRow("four: given up") << 4;
    }

    // Claims go out at 0, 0.5, 1.5 and 3.5 s on the manual clock, after waits of 0.5, 1 and 2 s.
    // Each wait is checked from both sides, and then the test checks that the failed call is hung
    // up, reported and cleaned up.
    void incomingClaimRetriesAfterNetworkFailures()
    {
        QFETCH(int, drops);
        CallFixture f;
        f.api.route("GET", test::CallFixture::path(),
                    StubResponse::data(test::CallFixture::record(QStringLiteral("ringing"))));
        for (int i = 0; i < drops; ++i)
            f.api.route("POST", test::CallFixture::path(QStringLiteral("answer")), StubResponse::dropped());
        // A claimed record without a room stops the call right after the claim.
        QJsonObject roomless = f.call(QStringLiteral("ringing"));
        roomless.remove(QStringLiteral("room_name"));
        f.api.route("POST", test::CallFixture::path(QStringLiteral("answer")), StubResponse::data(roomless));
        f.api.route("POST", test::CallFixture::path(QStringLiteral("hangup")), StubResponse::data(QJsonValue::Null));
        f.offer();
        test::await(f.coordinator->answer(callId));

        const auto claims = [&] {
            return f.api.requestsTo("POST", test::CallFixture::path(QStringLiteral("answer"))).size();
        };
        QTRY_COMPARE(claims(), 1);
        for (const double wait : {0.5, 1.0, 2.0}) {
            // The wait only starts once the app has noticed the dropped connection. Moving the
            // clock before the timer is pending would use up time that the timer never sees.
            QTRY_VERIFY(f.scheduler->pendingDelays().contains(wait));
            const qsizetype before = claims();
            // For the first wait this stops at 0.49 s, where no new claim may be out; the last
            // hundredth then completes the 0.5 s and releases it.
            f.advance(wait - 0.01);
            QCOMPARE(claims(), before); // nothing before the wait is over
            f.advance(0.01);
            QTRY_COMPARE(claims(), before + 1);
        }
        // Far longer than any of the waits, so a fifth claim would show up here.
        f.advance(10);
        QCOMPARE(claims(), 4);
        // Claimed at last or not, the call given up is hung up on the server.
        QTRY_COMPARE(failureOf(f),
                     drops == 3 ? u"The call couldn't connect. Try again."_qs : u"Couldn't answer the call."_qs);
        QTRY_COMPARE(f.api.requestsTo("POST", f.path(QStringLiteral("hangup"))).size(), 1);
        // The toast and the failed entry carry the same words.
        QCOMPARE(f.toasts.message(), failureOf(f));
        QVERIFY(f.toasts.isError());
        // A failed call stays listed until a view closes it; nothing is left running.
        f.advance(5);
        QCOMPARE(f.stateOf(), QStringLiteral("failed"));
        // The entry outlives the call: the live call, its telemetry context and the power hold are
        // gone while the list still shows the failure.
        QVERIFY(f.coordinator->lives().isEmpty());
        QVERIFY(f.coordinator->contexts().contexts.isEmpty());
        QVERIFY(!f.coordinator->power().calling());
        f.coordinator->dismiss(callId);
        QCOMPARE(f.stateOf(), QStringLiteral("gone"));
    }

    // The hangups column says whether the server must be told. After a refusal there is nothing to
    // hang up, and the message shown is the server's own, here "Too late.".
    void claimFailures_data()
    {
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<StubResponse>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("hangups");
        const auto refused =
            StubResponse::json(409,
                               QJsonObject{{QStringLiteral("error"),
                                            QJsonObject{{QStringLiteral("code"), QStringLiteral("taken")},
                                                        {QStringLiteral("message"), QStringLiteral("Too late.")}}}});
        QTest::newRow("answer refused") << true << refused << "Too late." << 0;
        QTest::newRow("place refused") << false << refused << "Too late." << 0;
        // A placed call is never claimed again; the server may have it, so it is hung up.
        QTest::newRow("place, no answer") << false << StubResponse::dropped() << "Couldn't start the call." << 1;
        QTest::newRow("place, unreadable")
            << false << StubResponse::data(QJsonObject{}) << "Couldn't start the call." << 0;
    }

    // One body serves both directions. An answered call keeps the fixture's id and is claimed on
    // its answer path; a placed call gets its id from the app and is claimed on "calls".
    void claimFailures()
    {
        QFETCH(bool, incoming);
        QFETCH(StubResponse, answer);
        QFETCH(QString, message);
        QFETCH(int, hangups);
        CallFixture f;
        QString id = callId;
        // The id of a placed call is known only from the request body, so the handler stores it
        // and adds the hang-up route for it before it answers. It captures by reference, so it can
        // only run while this test's locals exist.
        f.api.route("POST", QStringLiteral("calls"), [&](const RecordedRequest &request) {
            id = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("call_id")).toString();
            f.api.route("POST", test::CallFixture::path(QStringLiteral("hangup"), id),
                        StubResponse::data(QJsonValue::Null));
            return answer;
        });
        f.api.route("GET", test::CallFixture::path(),
                    StubResponse::data(test::CallFixture::record(QStringLiteral("ringing"))));
        f.api.route("POST", test::CallFixture::path(QStringLiteral("answer")), answer);
        f.api.route("POST", test::CallFixture::path(QStringLiteral("hangup")), StubResponse::data(QJsonValue::Null));
        if (incoming) {
            f.offer();
            test::await(f.coordinator->answer(callId));
        } else {
            test::await(f.coordinator->placeCall(QStringLiteral("+15550100"), CallParty{QStringLiteral("Bo")}));
        }
        QTRY_COMPARE(failureOf(f, id), message);
        QCOMPARE(f.toasts.message(), message);
        // Longer than the three claim waits together (0.5 + 1 + 2 = 3.5 s), so a retry that should
        // not happen would be counted below.
        f.advance(5);
        QCOMPARE(f.api.requestsTo("POST", incoming ? f.path(QStringLiteral("answer")) : QStringLiteral("calls")).size(),
                 1);
        QTRY_COMPARE(f.api.requestsTo("POST", f.path(QStringLiteral("hangup"), id)).size(), hangups);
    }

    // The delayed claim is still open when the user ends the call, and its success arrives
    // afterwards. The server then believes that the call was answered here, so it has to be hung
    // up again.
    void callEndedWhileClaimingIsHungUpQuietly()
    {
        CallFixture f;
        f.api.route("GET", test::CallFixture::path(),
                    StubResponse::data(test::CallFixture::record(QStringLiteral("ringing"))));
        f.api.route("POST", test::CallFixture::path(QStringLiteral("answer")),
                    StubResponse::data(f.call(QStringLiteral("ringing"))).withDelay(150));
        f.api.route("POST", test::CallFixture::path(QStringLiteral("hangup")), StubResponse::data(QJsonValue::Null));
        f.offer();
        test::await(f.coordinator->answer(callId));
        f.coordinator->endCall(callId, CallState::EndedBy::you);
        // The call stays in "ending" at first and reaches "ended" only later, which is why the
        // last check polls.
        QCOMPARE(f.stateOf(), QStringLiteral("ending"));
        // The hang-up of the end, then the one for the claim that came back too late.
        QTRY_COMPARE(f.api.requestsTo("POST", f.path(QStringLiteral("hangup"))).size(), 2);
        // The late claim carries a usable room, yet it must not be joined, and the user is told
        // nothing.
        QCOMPARE(f.media.joins(), 0);
        QCOMPARE(f.toasts.message(), QString());
        QTRY_COMPARE(f.stateOf(), QStringLiteral("ended"));
    }

    // However a placed call fails after the server took it, the server hears it hung up, once:
    // otherwise the call would stay dialling there.
    void aPlacedCallGivenUpIsHungUpOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("room's certificate refused")
            << "untrusted room" << transportFailureText(QNetworkReply::SslHandshakeFailedError);
        QTest::newRow("no usable room") << "no room" << u"The call couldn't connect. Try again."_qs;
        // No message is expected by this row; the empty text makes the test skip the checks of the
        // wording.
        QTest::newRow("dial refused") << "dial refused" << QString();
    }

    // The server takes the call in every row, and then the room's certificate, the room itself or
    // the dial request fails. In each case the entry must become failed and exactly one hang-up
    // must reach the server.
    void aPlacedCallGivenUpIsHungUpOnce()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        CallFixture f;
        QString placed;
        // Everything that depends on the new call's id is set up here, when the request brings it:
        // the phone participant, the dial answer and the hang-up. It has to be ready before this
        // answer lets the app go on to the room.
        f.api.route("POST", QStringLiteral("calls"), [&](const RecordedRequest &request) {
            placed = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("call_id")).toString();
            const QString out = QStringLiteral("outbound");
            // The participant's identity is "sip-" followed by the id in lower case, whatever case
            // the request used.
            f.media.addSipParticipant(QStringLiteral("sip-") + placed.toLower(),
                                      {{QStringLiteral("sip.callStatus"), QStringLiteral("dialing")}});
            f.api.route("POST", CallFixture::path(QStringLiteral("dial"), placed),
                        how == u"dial refused" ? StubResponse::json(409, QJsonObject{})
                                               : StubResponse::data(f.call(QStringLiteral("ringing"), placed, out)));
            f.api.route("POST", CallFixture::path(QStringLiteral("hangup"), placed),
                        StubResponse::data(QJsonValue::Null));
            // record() gives a call without a usable room, while the fixture's call() adds the
            // room that the other two rows need.
            return StubResponse::data(how == u"no room"
                                          ? CallFixture::record(QStringLiteral("preparing"), true, placed, out)
                                          : f.call(QStringLiteral("preparing"), placed, out));
        });
        // Puts back the trust settings that the fixture saved, so the room's certificate is no
        // longer accepted. The request to "calls" still gets through, as the id captured below
        // shows.
        if (how == u"untrusted room")
            QSslConfiguration::setDefaultConfiguration(f.originalTrust);

        test::await(f.coordinator->placeCall(QStringLiteral("+15550100"), CallParty{QStringLiteral("Bo")}, std::nullopt,
                                             {}, std::nullopt, [] {}));
        // Until the request has arrived the id is empty, and the state checks below would look up
        // the wrong call.
        QTRY_VERIFY(!placed.isEmpty());
        // Getting as far as the room takes real time, so this wait has the fixture's longer limit.
        QTRY_COMPARE_WITH_TIMEOUT(f.stateOf(placed), QStringLiteral("failed"), CallFixture::kJoinWaitMs);
        if (!message.isEmpty()) {
            QCOMPARE(failureOf(f, placed), message);
            QCOMPARE(f.toasts.message(), message);
        }
        const QString hangup = CallFixture::path(QStringLiteral("hangup"), placed);
        QTRY_COMPARE(f.api.requestsTo("POST", hangup).size(), 1);
        // Half a minute on the clock and all requests answered: neither a second hang-up nor a
        // second placing may come from a leftover timer.
        f.advance(30);
        QVERIFY(test::requestsSettled());
        QCOMPARE(f.api.requestsTo("POST", hangup).size(), 1);
        QCOMPARE(f.api.requestsTo("POST", QStringLiteral("calls")).size(), 1);
    }

    void placingIsRefused_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("toast");
        QTest::newRow("update required") << "update"
                                         << "Update Ostrane to make calls.";
        QTest::newRow("no registration") << "no device"
                                         << "Turn on calls from this computer first.";
        QTest::newRow("registration removed") << "revoking"
                                              << "Turn on calls from this computer first.";
        QTest::newRow("three calls") << "three"
                                     << "You have three calls. End one first.";
        QTest::newRow("current still connecting") << "connecting"
                                                  << "Your call with Cy is still connecting.";
    }

    // Each situation changes one thing in a fixture that could otherwise place a call. The refusal
    // must come before the start callback, before a live call exists and before a request is sent.
    void placingIsRefused()
    {
        QFETCH(QString, situation);
        QFETCH(QString, toast);
        CallFixture f;
        if (situation == u"update") {
            f.update.apply(AppUpdate::Verdict{.strength = AppUpdate::Strength::required});
        } else if (situation == u"no device") {
            f.coordinator->registration().setDevice(std::nullopt);
        } else if (situation == u"revoking") {
            // The device is still registered but marked as being removed, and the user gets the
            // same text as with no device at all.
            auto device = f.device();
            device.revoking = true;
            f.coordinator->registration().setDevice(device);
        } else if (situation == u"three") {
            // Three listed entries reach the limit. They are set directly, so the live calls stay
            // empty and the check at the end still means something.
            auto calls = QList<CallEntry>{activeEntry(u"A"_qs), activeEntry(u"B"_qs), activeEntry(u"C"_qs)};
            f.coordinator->setCalls(calls);
        } else {
            // The remaining row, "connecting": a single call, well below the limit of three, but
            // not yet in a state that can be held for the new one.
            CallEntry connecting = activeEntry(u"A"_qs);
            connecting.state = CallState::Connecting{{u"A"_qs, u"+15550100"_qs, false}};
            f.coordinator->setCalls({connecting});
        }
        bool started = false;
        test::await(f.coordinator->placeCall(QStringLiteral("+15550100"), CallParty{QStringLiteral("Bo")}, std::nullopt,
                                             {}, std::nullopt, [&started] { started = true; }));
        QCOMPARE(f.toasts.message(), toast);
        QVERIFY(f.toasts.isError());
        // The callback tells the caller that the call has started, so it must not run for a
        // refused one.
        QVERIFY(!started);
        QVERIFY(f.coordinator->lives().isEmpty());
        QVERIFY(f.api.requestsTo("POST", QStringLiteral("calls")).isEmpty());
    }
};

OSTRANE_TEST_MAIN(TestCallPipeline)
#include "tst_CallPipeline.moc"
