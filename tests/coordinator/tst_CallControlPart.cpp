/*
 * Drives call control by itself against a local HTTP server, a hand-operated scheduler and a fake
 * context, and checks which records it keeps and when it lets them go. A test adds an active call,
 * routes the server's answer, starts a hand-off or a recording change and then reads the control's
 * state beside the requests the server received. Routes have to be in place before the request
 * that needs them. The end of a call is reported by the test itself through callEnded, so the
 * state before and after it can be compared.
 */
#include "RecordingJson.h"
#include "coordinator/control/CallControl.h"

#include "support/Await.h"
#include "support/RequestsSettled.h"
#include "support/StubApiServer.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "support/coordinator/FakeControlContext.h"
#include "support/coordinator/OfferedCalls.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::test;
using coordinator::Handoff;

namespace {

// Both ids are in upper case, and path() puts them into the route unchanged, so a request sent
// with another spelling would miss the route and the count in sent().
const QString kControlled = u"8F14E45F-CEEA-467F-A0E6-4B2C1A5D0E7C"_qs;
const QString kSecondLeg = u"1C6B8E2A-9D4F-4A3B-8E7C-5F2A1B0C9D8E"_qs;

// The error body the server answers with: a code and a message nested under "error". The tests
// vary the code, while the message stays the same.
QJsonObject controlRefusal(const QString &code)
{
    return QJsonObject{{u"error"_qs, QJsonObject{{u"code"_qs, code}, {u"message"_qs, u"No."_qs}}}};
}

/// Call control alone in a fake context, its calls' clients on the stand-in server.
struct ControlStand {
    // Declared before the control so that they outlive it: the context inside the control is built
    // on the scheduler and holds the address of the toasts.
    StubApiServer server;
    ManualScheduler scheduler;
    MacToasts toasts;
    // Borrowed. The control owns the context, so this pointer is valid just as long as the control
    // is.
    FakeControlContext *context = nullptr;
    std::unique_ptr<coordinator::CallControl> control;

    ControlStand()
    {
        server.start();
        auto fake = std::make_unique<FakeControlContext>(scheduler);
        // The raw pointer has to be taken before the move below, which leaves fake empty.
        context = fake.get();
        context->shown = &toasts;
        control = std::make_unique<coordinator::CallControl>(std::move(fake));
    }

    ~ControlStand()
    {
        // The control and its context go first, while the server is still running, and then the
        // check for settled requests is made.
        control.reset();
        QVERIFY(requestsSettled());
    }

    /// An active call of this computer, its client on the stand-in.
    void addActiveCall(const QString &id, const QString &name) const
    {
        context->addActiveCall(
            id, name, APIClient(ServerAddress::parse(server.baseUrl().toString(), true), u"device-credential"_qs));
    }

    // With the tail "park" and the default id this gives
    // "calls/8F14E45F-CEEA-467F-A0E6-4B2C1A5D0E7C/park".
    static QString path(const QString &tail, const QString &id = kControlled)
    {
        return u"calls/"_qs + id + u'/' + tail;
    }
    // Counts requests for kControlled alone, since path() is called with its default id.
    qsizetype sent(const QByteArray &method, const QString &tail) const
    {
        return server.requestsTo(method, path(tail)).size();
    }
};

} // namespace

/// Call control on its own: the hand-offs it keeps until their legs have ended, and a recording
/// change or read it keeps while it is out.
class TestCallControlPart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void definiteRefusalLeavesNoHandoff_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("transfer refused")
            << int(Handoff::Kind::number) << u"transfer"_qs << 422 << u"transfer_refused"_qs;
        // A 503 is expected to count as a definite answer when it carries this refusal code, just
        // like the 422 above.
        QTest::newRow("transfer refused for now")
            << int(Handoff::Kind::number) << u"transfer"_qs << 503 << u"transfer_refused"_qs;
        QTest::newRow("park slot taken") << int(Handoff::Kind::park) << u"park"_qs << 409 << u"park_slot_taken"_qs;
    }

    void definiteRefusalLeavesNoHandoff()
    {
        QFETCH(int, kind);
        QFETCH(QString, tail);
        QFETCH(int, status);
        QFETCH(QString, code);
        ControlStand stand;
        stand.addActiveCall(kControlled, u"Ann"_qs);
        stand.server.route("POST", ControlStand::path(tail), StubResponse::json(status, controlRefusal(code)));
        const Handoff to =
            kind == int(Handoff::Kind::park) ? Handoff::park(3) : Handoff::number(u"200"_qs, u"Sales"_qs);
        test::await(stand.control->transfer(kControlled, to));
        QCOMPARE(stand.sent("POST", tail), 1);
        // The record is gone as soon as the transfer returns, without callEnded, and the context
        // was not asked to end the call.
        QVERIFY(stand.control->transfers().isEmpty());
        QVERIFY(stand.context->ended.isEmpty());
    }

    // The answer column is the call status in the server's reply. With "ended" the control ends
    // the call at once; with "active" the call stays until its end is reported.
    void handedOffCallLeavesNoRecord_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("answer");
        QTest::newRow("blind transfer, finished at once") << int(Handoff::Kind::number) << "transfer"
                                                          << "ended";
        QTest::newRow("park in a slot") << int(Handoff::Kind::park) << "park"
                                        << "ended";
        QTest::newRow("park in any slot, left ringing") << int(Handoff::Kind::park) << "park"
                                                        << "active";
        QTest::newRow("voicemail drop") << int(Handoff::Kind::drop) << "voicemail-drop"
                                        << "ended";
    }

    void handedOffCallLeavesNoRecord()
    {
        QFETCH(int, kind);
        QFETCH(QString, tail);
        QFETCH(QString, answer);
        ControlStand stand;
        stand.addActiveCall(kControlled, u"Ann"_qs);
        stand.server.route("POST", ControlStand::path(tail),
                           StubResponse::data(offered(kControlled, {{u"status"_qs, answer}})));
        // The park rows share one kind, so the answer tells them apart: "ended" parks in slot 3,
        // and "active" passes no slot, which means any.
        Handoff to = Handoff::number(u"+15550199"_qs, u"Sales"_qs);
        if (kind == int(Handoff::Kind::park))
            to = Handoff::park(answer == u"ended" ? std::optional<qint64>(3) : std::nullopt);
        else if (kind == int(Handoff::Kind::drop))
            to = Handoff::drop(u"af-1"_qs, VoicemailDropReady{u"v2"_qs, u"Greeting"_qs, 12});
        test::await(stand.control->transfer(kControlled, to));
        QCOMPARE(stand.sent("POST", tail), 1);
        QCOMPARE(stand.control->transfers().size(), 1); // until the call has ended
        // An "ended" answer makes the control end the call through the context once; an "active"
        // one leaves that list empty. The record outlives the reply in both cases.
        QCOMPARE(stand.context->ended.size(), answer == u"ended" ? 1 : 0);
        stand.control->callEnded(kControlled, true);
        QVERIFY(stand.control->transfers().isEmpty());
    }

    void transferIntoAnotherCallSettlesWithItsLastLeg()
    {
        ControlStand stand;
        stand.addActiveCall(kControlled, u"Ann"_qs);
        stand.addActiveCall(kSecondLeg, u"Bob"_qs);
        stand.server.route("POST", ControlStand::path(u"transfer"_qs),
                           StubResponse::data(offered(kControlled, {{u"status"_qs, u"active"_qs}})));
        // The second leg is named in lower case, yet the record below holds the upper-case id, so
        // the control has to match ids whatever their case.
        test::await(stand.control->transfer(kControlled, Handoff::call(kSecondLeg.toLower())));
        QCOMPARE(stand.sent("POST", u"transfer"_qs), 1);
        stand.control->callEnded(kControlled, true);
        // The record is keyed by the call that was handed off and lists the legs still to end.
        // After the first end just the second leg is left, and its end removes the record.
        QCOMPARE(stand.control->transfers().value(kControlled).legs, QSet<QString>{kSecondLeg});
        stand.control->callEnded(kSecondLeg, true);
        QVERIFY(stand.control->transfers().isEmpty());
    }

    void recordingChangesGoOneAtATime()
    {
        ControlStand stand;
        stand.addActiveCall(kControlled, u"Ann"_qs);
        // The delay keeps the first change unanswered while the second is requested.
        stand.server.route("POST", ControlStand::path(u"recording"_qs),
                           StubResponse::data(recordingJson(true, true)).withDelay(200));
        stand.control->changeRecording(kControlled, u"pause"_qs);
        stand.control->changeRecording(kControlled, u"stop"_qs);
        // An empty pending value means the reply has been handled. Counting the requests after
        // that shows that "stop" was dropped and not queued behind "pause".
        QTRY_COMPARE(stand.control->recording(kControlled).pending, std::nullopt);
        QCOMPARE(stand.sent("POST", u"recording"_qs), 1);
        QVERIFY(stand.control->recordingOut().isEmpty());
    }

    void refusedRecordingChangeIsNoLongerOut_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("busy") << "recording_busy";
        QTest::newRow("not allowed") << "recording_not_allowed";
        QTest::newRow("changed") << "recording_changed";
        // An empty code selects a dropped connection instead of a 409, so this row gets no HTTP
        // answer at all.
        QTest::newRow("network failure") << "";
    }

    void refusedRecordingChangeIsNoLongerOut()
    {
        QFETCH(QString, code);
        ControlStand stand;
        stand.addActiveCall(kControlled, u"Ann"_qs);
        // Gives a read of the recording state an answer, should the control make one around the
        // failed change.
        stand.server.route("GET", ControlStand::path(u"recording"_qs), StubResponse::data(recordingJson(true)));
        stand.server.route("POST", ControlStand::path(u"recording"_qs),
                           code.isEmpty() ? StubResponse::dropped() : StubResponse::json(409, controlRefusal(code)));
        stand.control->changeRecording(kControlled, u"pause"_qs);
        QTRY_COMPARE(stand.control->recording(kControlled).pending, std::nullopt);
        QCOMPARE(stand.sent("POST", u"recording"_qs), 1);
        QVERIFY(stand.control->recordingOut().isEmpty());
    }

    void endedCallKeepsNoRecordingReads()
    {
        ControlStand stand;
        stand.addActiveCall(kControlled, u"Ann"_qs);
        stand.server.route("GET", ControlStand::path(u"recording"_qs), StubResponse::data(recordingJson(true)));
        stand.server.route("POST", ControlStand::path(u"recording"_qs),
                           StubResponse::data(recordingJson(false)).withDelay(200));
        // Connecting starts a read of the recording state. The control keeps an entry for it,
        // which the end of the call has to remove.
        stand.control->callConnected(kControlled);
        QTRY_COMPARE(stand.sent("GET", u"recording"_qs), 1);
        QVERIFY(stand.control->recordingReads().contains(kControlled));
        // The reply takes 200 ms, so this change is still out when the call ends below.
        stand.control->changeRecording(kControlled, u"stop"_qs);
        // The call leaves the context before its end is reported, so the control handles the end
        // of a call that is no longer live.
        stand.context->liveCalls.remove(kControlled);
        stand.control->callEnded(kControlled, false);
        QVERIFY(stand.control->recordingReads().isEmpty());
        // Reads are forgotten at once, but the change stays listed until its late reply arrives,
        // which is why this check polls.
        QTRY_VERIFY(stand.control->recordingOut().isEmpty());
    }
};

OSTRANE_TEST_MAIN(TestCallControlPart)
#include "tst_CallControlPart.moc"
