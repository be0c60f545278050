// Taking queued callers and callback requests, and listening to a coworker's call, on loopback:
// the take or listen request through the signed-in session, then a real placed call that
// carries the admission, and the listen mode switched once the call connects.

#include "CallFixture.h"
#include "coordinator/calls/CallLifecycle.h"
#include "coordinator/registration/Registration.h"
#include "foundation/phone/PhoneNumbers.h"
#include "support/QuietPeriod.h"
#include "support/TestRegistry.h"

#include <QJsonArray>

using namespace ostrane;
using ostrane::test::CallFixture;
using ostrane::test::RecordedRequest;
using ostrane::test::StubResponse;

namespace {

// The id the fixture's device goes by. The server must see it as endpoint_id in both take and
// listen requests, so both tests compare against this one value.
const QString takeEndpointId = QString::fromLatin1(CallFixture::kDeviceId);

/// A signed-in CallFixture whose placed calls are claimed, joined and dialled on the stand-ins.
struct TakeFixture : CallFixture {
    // Signing in comes first, so the session handed to the coordinator already has its token. That
    // token is what takesPlaceTheAdmittedCall looks for as "Bearer session-token".
    TakeFixture()
    {
        base.fixture.signIn(u"session-token"_qs);
        coordinator->setSession(&base.session());
        placeCallsIn();
    }

    // Reads the last matching request, so after a repeat it shows the newest body. With no match
    // it gives an empty object instead of calling last() on an empty list, and a comparison with a
    // filled body then simply fails.
    QJsonObject bodyOf(const QByteArray &method, const QString &requestPath) const
    {
        const auto found = api.requestsTo(method, requestPath);
        return found.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(found.last().body).object();
    }
};

// A 409 whose error carries both a code and a message. The refused rows of takeFailures expect the
// message itself to be shown to the user.
StubResponse takeRefusal()
{
    return StubResponse::json(
        409,
        QJsonObject{{u"error"_qs, QJsonObject{{u"code"_qs, u"taken"_qs}, {u"message"_qs, u"Someone took it."_qs}}}});
}

} // namespace

class TestCallTakes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both rows get the same server answer and differ in how the placed call is labelled. A queue
    // caller keeps the plain name and a fixed detail, while a callback gets a prefix and the
    // formatted number. That number goes through formatPhoneNumber, so the row follows the
    // formatting rules instead of repeating them.
    void takesPlaceTheAdmittedCall_data()
    {
        QTest::addColumn<bool>("callback");
        QTest::addColumn<QString>("requestPath");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("detail");
        QTest::newRow("queue caller") << false << "tenants/t1/live-queues/q1/callers/c-7/take"
                                      << "Ann"
                                      << "From the queue";
        QTest::newRow("callback") << true << "tenants/t1/callback-requests/cb-3/take"
                                  << "Callback: Ann" << formatPhoneNumber(u"+15550142"_qs);
    }

    void takesPlaceTheAdmittedCall()
    {
        QFETCH(bool, callback);
        QFETCH(QString, requestPath);
        QFETCH(QString, name);
        QFETCH(QString, detail);
        TakeFixture f;
        // The answer holds what the placed call needs: the admission to pass on when dialling, the
        // number to call, and the ids of rings that must stay quiet on this computer.
        f.api.route("POST", requestPath,
                    StubResponse::data(QJsonObject{{u"admission"_qs, u"adm-1"_qs},
                                                   {u"to"_qs, u"+15550142"_qs},
                                                   {u"rings"_qs, QJsonArray{u"ab-ring"_qs}}}));
        if (callback)
            test::await(f.coordinator->takeCallback(u"cb-3"_qs, u"Ann"_qs));
        else
            test::await(f.coordinator->takeQueueCaller(u"q1"_qs, u"c-7"_qs, u"Ann"_qs));
        QCOMPARE(f.bodyOf("POST", requestPath), (QJsonObject{{u"endpoint_id"_qs, takeEndpointId}}));
        QCOMPARE(f.api.requestsTo("POST", requestPath).first().header("Authorization"),
                 QByteArray("Bearer session-token"));
        // The id of the placed call can turn up after the take has returned. The checks below use
        // it as a key, so they must wait until it is set.
        QTRY_VERIFY(!f.placed.isEmpty());
        QCOMPARE(f.bodyOf("POST", u"calls"_qs).value(u"to"_qs).toString(), u"+15550142"_qs);
        QCOMPARE(f.entry(f.placed)->party.name, name);
        QCOMPARE(f.entry(f.placed)->party.detail, std::optional(detail));
        // The ring id arrives as "ab-ring" and is kept as "AB-RING", filed under the placed call's
        // own id. Offer ids must match this form to be kept quiet.
        QCOMPARE(f.coordinator->lifecycle().quietRings().value(f.placed), QSet<QString>{u"AB-RING"_qs});
        // Joined: the dial request carries the admission.
        QTRY_COMPARE_WITH_TIMEOUT(f.api.requestsTo("POST", f.path(u"dial"_qs, f.placed)).size(), 1,
                                  CallFixture::kJoinWaitMs);
        // The whole body is compared, so the admission must travel under "take" and nothing else
        // may go with it. A listening call uses "listen" instead.
        QCOMPARE(f.bodyOf("POST", f.path(u"dial"_qs, f.placed)), (QJsonObject{{u"take"_qs, u"adm-1"_qs}}));
    }

    // An empty answer means the take must stop before any request is sent. The shown column is
    // only the start of the toast: the network rows end in a space because more text, which the
    // test leaves open, may follow.
    void takeFailures_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("callback");
        QTest::addColumn<QString>("shown");
        const QString off = u"Turn on calls from this computer first."_qs;
        QTest::newRow("calling off") << "none"
                                     << "" << false << off;
        QTest::newRow("expired registration") << "expired"
                                              << "" << true << off;
        QTest::newRow("refused") << "usable"
                                 << "409" << false << "Someone took it.";
        QTest::newRow("callback refused") << "usable"
                                          << "409" << true << "Someone took it.";
        QTest::newRow("network failure") << "usable"
                                         << "drop" << false << "Couldn’t take Ann. ";
        QTest::newRow("callback network failure") << "usable"
                                                  << "drop" << true << "Couldn’t take the callback to Ann. ";
    }

    void takeFailures()
    {
        QFETCH(QString, device);
        QFETCH(QString, answer);
        QFETCH(bool, callback);
        QFETCH(QString, shown);
        TakeFixture f;
        if (device == u"none") {
            // Without a device, and likewise with an expired one, the user is told to turn calling
            // on.
            f.coordinator->registration().setDevice(std::nullopt);
        } else if (device == u"expired") {
            CallingDeviceRecord record = f.device();
            // Only the expiry changes, so this row fails for that reason and not for a missing or
            // different device.
            record.expires_at = u"2001-01-01T00:00:00Z"_qs;
            f.coordinator->registration().setDevice(record);
        }
        const StubResponse response = answer == u"drop" ? StubResponse::dropped() : takeRefusal();
        // Both paths get the same response, so the callback column alone decides which one is
        // used. Rows with an empty answer have a refusal waiting too, but the request count shows
        // that it is not reached.
        f.api.route("POST", u"tenants/t1/live-queues/q1/callers/c-7/take"_qs, response);
        f.api.route("POST", u"tenants/t1/callback-requests/cb-3/take"_qs, response);
        // Counted here because setting up the fixture may already have sent requests.
        const qsizetype before = f.api.requests().size();
        if (callback)
            test::await(f.coordinator->takeCallback(u"cb-3"_qs, u"Ann"_qs));
        else
            test::await(f.coordinator->takeQueueCaller(u"q1"_qs, u"c-7"_qs, u"Ann"_qs));
        QVERIFY2(f.toasts.message().startsWith(shown), qPrintable(f.toasts.message()));
        QVERIFY(f.toasts.isError());
        if (answer.isEmpty())
            QCOMPARE(f.api.requests().size(), before);
        // A failed take leaves nothing behind: no call was requested from the server and no entry
        // stays in the coordinator.
        QVERIFY(f.api.requestsTo("POST", u"calls"_qs).isEmpty());
        QVERIFY(f.coordinator->calls().isEmpty());
    }

    // A listening call starts in listen mode whatever was asked for, and the wanted mode waits as
    // pending. Once the call is active, the mode is requested from the server and a key tone
    // follows on the media connection.
    void listenSwitchesToTheWantedModeOnceConnected()
    {
        TakeFixture f;
        f.api.route("POST", u"tenants/t1/active-calls/ac-1/listen"_qs,
                    StubResponse::data(QJsonObject{{u"admission"_qs, u"lst-5"_qs}, {u"to"_qs, u"*85"_qs}}));
        f.api.route("POST", u"tenants/t1/active-calls/ac-1/listen-mode"_qs,
                    StubResponse::data(QJsonObject{{u"mode"_qs, u"join"_qs}}));
        test::await(f.coordinator->listen(u"ac-1"_qs, u"leg-2"_qs, u"Dee"_qs, CallBarWords::ListenMode::join));
        QCOMPARE(f.bodyOf("POST", u"tenants/t1/active-calls/ac-1/listen"_qs),
                 (QJsonObject{{u"leg"_qs, u"leg-2"_qs}, {u"endpoint_id"_qs, takeEndpointId}}));
        QTRY_VERIFY(!f.placed.isEmpty());
        // Looks the session up afresh each time, because value() returns a copy that would not
        // show later changes.
        const auto session = [&] { return f.coordinator->listens().value(f.placed); };
        QCOMPARE(session().mode, CallBarWords::ListenMode::listen);
        QCOMPARE(session().pending, std::optional(CallBarWords::ListenMode::join));
        QCOMPARE(f.entry(f.placed)->party.detail, std::optional(u"Listening"_qs));

        // A switch before the call connects only changes what is pending.
        test::await(f.coordinator->setListenMode(f.placed, CallBarWords::ListenMode::whisper));
        // Pending goes from join to whisper and back to join, so the one request made later must
        // carry the last choice.
        test::await(f.coordinator->setListenMode(f.placed, CallBarWords::ListenMode::join));
        QVERIFY(f.api.requestsTo("POST", u"tenants/t1/active-calls/ac-1/listen-mode"_qs).isEmpty());

        QTRY_COMPARE_WITH_TIMEOUT(f.api.requestsTo("POST", f.path(u"dial"_qs, f.placed)).size(), 1,
                                  CallFixture::kJoinWaitMs);
        QCOMPARE(f.bodyOf("POST", f.path(u"dial"_qs, f.placed)), (QJsonObject{{u"listen"_qs, u"lst-5"_qs}}));
        // This attribute is what makes the call count as connected, and so what sets the pending
        // switch going.
        f.media.setSipAttribute(u"sip.callStatus"_qs, u"active"_qs);
        QTRY_COMPARE(session().mode, CallBarWords::ListenMode::join);
        QCOMPARE(session().pending, std::nullopt);
        QCOMPARE(f.api.requestsTo("POST", u"tenants/t1/active-calls/ac-1/listen-mode"_qs).size(), 1);
        QCOMPARE(f.bodyOf("POST", u"tenants/t1/active-calls/ac-1/listen-mode"_qs),
                 (QJsonObject{{u"leg"_qs, u"leg-2"_qs}, {u"mode"_qs, u"join"_qs}}));
        // The tone has its own wait because it goes out separately from the mode request. Join is
        // sent as the key 3.
        QTRY_COMPARE_WITH_TIMEOUT(f.media.dtmf().size(), 1, CallFixture::kKeyToneWaitMs);
        QCOMPARE(f.media.dtmf().first().digit, u"3"_qs);

        // The same mode again does nothing; a refused switch keeps the mode and sends no key.
        test::await(f.coordinator->setListenMode(f.placed, CallBarWords::ListenMode::join));
        QCOMPARE(f.api.requestsTo("POST", u"tenants/t1/active-calls/ac-1/listen-mode"_qs).size(), 1);
        f.api.route("POST", u"tenants/t1/active-calls/ac-1/listen-mode"_qs, StubResponse::dropped());
        test::await(f.coordinator->setListenMode(f.placed, CallBarWords::ListenMode::whisper));
        // The failed request is reported by mode name, and the session stays on join, the last
        // mode the server agreed to.
        QCOMPARE(f.toasts.message(), u"Couldn’t switch to Whisper."_qs);
        QCOMPARE(session().mode, CallBarWords::ListenMode::join);
        // A key goes out on the media connection, where nothing answers for it: time for one to land.
        test::quietPeriod(200);
        // Still the single tone from the switch to join, so the failed switch to whisper sent
        // none.
        QCOMPARE(f.media.dtmf().size(), 1);
        // A listening call is never held.
        QVERIFY(!test::await(f.coordinator->hold(f.placed)));
    }

    // When the listen request gets no answer, neither a call entry nor a listening session may
    // remain, since no call was placed to carry them.
    void listenRefused()
    {
        TakeFixture f;
        f.api.route("POST", u"tenants/t1/active-calls/ac-1/listen"_qs, StubResponse::dropped());
        test::await(f.coordinator->listen(u"ac-1"_qs, u"leg-2"_qs, u"Dee"_qs, CallBarWords::ListenMode::listen));
        QVERIFY2(f.toasts.message().startsWith(u"Couldn’t listen to Dee. "_qs), qPrintable(f.toasts.message()));
        QVERIFY(f.coordinator->calls().isEmpty());
        QVERIFY(f.coordinator->listens().isEmpty());
    }
};

OSTRANE_TEST_MAIN(TestCallTakes)
#include "tst_CallTakes.moc"
