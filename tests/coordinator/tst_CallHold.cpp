// Holding a real call on loopback: the room and the list first, then the server, with retries
// on the manual clock; and a new call that holds the current one first.

#include "CallFixture.h"
#include "coordinator/calls/CallLifecycle.h"
#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>

using namespace ostrane;
using ostrane::test::CallFixture;
using ostrane::test::StubResponse;

namespace {

using test::callId;

StubResponse apiError(int status, const QString &code)
{
    return StubResponse::json(
        status,
        QJsonObject{{QStringLiteral("error"),
                     QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), QStringLiteral("No.")}}}});
}

// Brings the call to the point where a hold is accepted: answered, in the room, and then marked
// active through the phone participant's attribute. The attribute change is handled
// asynchronously, so the state is polled before the test goes on; holdRefusals shows that a hold
// before this point is refused.
void joinActive(CallFixture &f)
{
    f.answerAndJoin();
    f.media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("active"));
    QTRY_COMPARE(f.stateOf(), QStringLiteral("active"));
}

} // namespace

// Each test sets its server answers before it acts. Several answers given for one method and path
// are served in the order they were added, so the order of the route calls is part of the
// scenario.
class TestCallHold : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void holdThenResumeReachTheServer()
    {
        CallFixture f;
        joinActive(f);
        QJsonObject music = f.call(QStringLiteral("active"));
        music.insert(QStringLiteral("caller_hears"), QStringLiteral("music"));
        // The first hold request gets this 503 and the second gets the record with music below.
        // Swapped, the first request would succeed and no retry would be seen.
        f.api.route("POST", test::CallFixture::path(QStringLiteral("hold")), apiError(503, QStringLiteral("busy")));
        f.api.route("POST", test::CallFixture::path(QStringLiteral("hold")), StubResponse::data(music));
        f.api.route("POST", test::CallFixture::path(QStringLiteral("resume")),
                    StubResponse::data(f.call(QStringLiteral("active"))));
        // Asks the stub again at each use, so the polling checks below see requests that arrive
        // later.
        const auto holds = [&] { return f.api.requestsTo("POST", test::CallFixture::path(QStringLiteral("hold"))); };

        // The hold succeeds as soon as the room and the list have it. The entry and the wish are
        // checked without waiting, before the server's answer matters.
        QVERIFY(test::await(f.coordinator->hold(callId)));
        QVERIFY(f.entry()->isHeld());
        QCOMPARE(f.coordinator->lifecycle().wishes().value(callId), true);
        QTRY_COMPARE(holds().size(), 1);
        const QJsonObject holdBody{{QStringLiteral("music"), QStringLiteral("node")}};
        QCOMPARE(QJsonDocument::fromJson(holds().first().body).object(), holdBody);
        // Refused with 503: asked again a second later, and the answer is shown.
        // (In half-second steps: the offers' settling timer also waits a second at a time.)
        f.advance(0.5);
        QVERIFY(test::requestsSettled());
        QCOMPARE(holds().size(), 1);
        // At most ten half-second steps, so 5 s on the manual clock, and it stops at the second
        // request. Letting the requests settle after each step gives a due retry time to reach the
        // server before the clock moves again.
        for (int step = 0; step < 10 && holds().size() < 2; ++step) {
            f.advance(0.5);
            QVERIFY(test::requestsSettled());
        }
        QTRY_COMPARE(holds().size(), 2);
        // The value comes from the caller_hears field of the second answer, which shows that the
        // retry's answer was applied to the entry.
        QTRY_COMPARE(f.entry()->callerHears, std::optional<QString>(QStringLiteral("music")));
        QVERIFY(test::await(f.coordinator->hold(callId))); // already held: nothing more
        QCOMPARE(holds().size(), 2);

        QVERIFY(test::await(f.coordinator->resume(callId)));
        QVERIFY(!f.entry()->isHeld());
        QCOMPARE(f.coordinator->lifecycle().wishes().value(callId), false);
        QTRY_COMPARE(f.api.requestsTo("POST", f.path(QStringLiteral("resume"))).size(), 1);
        // The resume is answered with the plain active record, without the caller_hears inserted
        // above, and that clears the value.
        QTRY_COMPARE(f.entry()->callerHears, std::nullopt);
        // The 503 was retried without telling the user.
        QCOMPARE(f.toasts.message(), QString());
    }

    void holdRefusals()
    {
        CallFixture f;
        QVERIFY(!test::await(f.coordinator->hold(callId))); // no such call
        f.answerAndJoin();
        QVERIFY(!test::await(f.coordinator->hold(callId))); // not active yet
        QVERIFY(!f.entry()->isHeld());
        f.media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("active"));
        QTRY_COMPARE(f.stateOf(), QStringLiteral("active"));
        // The server says the call is over: it ends here too.
        f.api.route("POST", test::CallFixture::path(QStringLiteral("hold")),
                    apiError(409, QStringLiteral("call_ended")));
        // Still true, because the refusal only comes back after the hold is done here. The call
        // then leaves the live calls, and the single request shows that call_ended is not retried
        // as the 503 was.
        QVERIFY(test::await(f.coordinator->hold(callId)));
        QTRY_VERIFY(f.coordinator->lives().isEmpty());
        QCOMPARE(f.api.requestsTo("POST", f.path(QStringLiteral("hold"))).size(), 1);
    }

    void placingACallHoldsTheCurrentOneFirst()
    {
        CallFixture f;
        joinActive(f);
        f.api.route("POST", test::CallFixture::path(QStringLiteral("hold")),
                    StubResponse::data(f.call(QStringLiteral("active"))));
        // The new call may be refused: the test only needs its request to be sent, after the
        // current call was held.
        f.api.route("POST", QStringLiteral("calls"), StubResponse::json(409, QJsonObject{}));
        bool started = false;
        test::await(f.coordinator->placeCall(QStringLiteral("+15550100"), CallParty{QStringLiteral("Bo")}, std::nullopt,
                                             {}, std::nullopt, [&started] { started = true; }));
        QVERIFY(started);
        QVERIFY(f.entry()->isHeld());
        // The held call stays live beside the new one.
        QCOMPARE(f.coordinator->lives().size(), 2);
        QTRY_COMPARE(f.api.requestsTo("POST", QStringLiteral("calls")).size(), 1);
    }

    void answeringAnotherCallHoldsTheCurrentOneFirst()
    {
        CallFixture f;
        joinActive(f);
        const QString second = QStringLiteral("1C6B8E2A-9D4F-4A3B-8E7C-5F2A1B0C9D8E");
        f.api.route("POST", test::CallFixture::path(QStringLiteral("hold")),
                    StubResponse::data(f.call(QStringLiteral("active"))));
        f.api.route("GET", test::CallFixture::path({}, second),
                    StubResponse::data(test::CallFixture::record(QStringLiteral("ringing"), false, second)));
        // Refusing the claim keeps the second call out of a media room, which this test does not
        // set up.
        f.api.route("POST", test::CallFixture::path(QStringLiteral("answer"), second),
                    apiError(409, QStringLiteral("taken")));
        f.offer(second);
        test::await(f.coordinator->answer(second));
        // Held before the answer went out; the answer then reached the server.
        QVERIFY(f.entry()->isHeld());
        QTRY_COMPARE(f.api.requestsTo("POST", f.path(QStringLiteral("answer"), second)).size(), 1);
        QTRY_COMPARE(f.api.requestsTo("POST", f.path(QStringLiteral("hold"))).size(), 1);
    }
};

OSTRANE_TEST_MAIN(TestCallHold)
#include "tst_CallHold.moc"
