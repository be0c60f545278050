/*
 * Runs one press of "Transcribe call" against a stub server for each kind of answer. The session
 * and the call's record are set up first, the card loads and finds no transcript, then the request
 * is sent and the card's stage and error are compared with the row. The stage before the press
 * depends on the tenant's settings, the one after it on the answer.
 */
#include "CallJsonRecords.h"
#include "calls/detail/TranscriptCard.h"
#include "calls/screen/CallsScreenState.h"
#include "foundation/json/JsonCodec.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

/// The card's "Transcribe call": what each answer of the server leaves on the card.
class TestTranscriptCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transcribes_data();
    void transcribes();
};

// `enabled` sets up the tenant, `status` and `body` are the server's answer to the request,
// `stage` and `error` what the card must show afterwards.
void TestTranscriptCard::transcribes_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("error");
    const QByteArray none = R"({"data":null})";
    QTest::newRow("no transcript yet: the offer again") << true << 200 << none << u"offer"_qs << QString();
    // The stage is "off" before and after; the test sends the request all the same, so the answer
    // must not turn it into an offer.
    QTest::newRow("no transcript, transcription off") << false << 200 << none << u"off"_qs << QString();
    QTest::newRow("queued") << true << 200 << QByteArray(R"({"data":{"state":"queued"}})") << u"transcribing"_qs
                            << QString();
    QTest::newRow("refused: the offer stays with the reason")
        << true << 500 << QByteArray(R"({"error":{"code":"busy","message":"Try again later."}})") << u"offer"_qs
        << u"Try again later."_qs;
    // The status is a success but the data is a number, so decoding fails and a fixed text stands
    // in for a server message.
    QTest::newRow("unreadable answer")
        << true << 200 << QByteArray(R"({"data":5})") << u"offer"_qs
        << u"The server returned data this app could not read. Please update the app or contact support."_qs;
}

void TestTranscriptCard::transcribes()
{
    QFETCH(bool, enabled);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, stage);
    QFETCH(QString, error);

    SessionFixture fixture(true);
    QJsonObject who = SessionFixture::user();
    if (enabled) {
        // JSON objects are values: the changed tenant has to be put back into the user, and that
        // before the sign-in.
        QJsonObject tenant = who.value(u"tenant"_qs).toObject();
        tenant.insert(u"call_transcription"_qs, true);
        tenant.insert(u"active_services"_qs, QJsonArray{u"hosted_pbx"_qs});
        who.insert(u"tenant"_qs, tenant);
    }
    fixture.signIn(u"tok"_qs, who);
    StubApiServer &server = fixture.server;
    // The first read finds no transcript, which the card takes as a normal state and not as an
    // error.
    server.route("GET", u"call-history/c3/transcript"_qs,
                 StubResponse::json(404, QJsonObject{{u"error"_qs, QJsonObject{{u"code"_qs, u"not_found"_qs}}}}));
    server.route("POST", u"call-history/c3/transcript"_qs, StubResponse{status, {}, body});

    CallsScreenState screen;
    screen.setSession(fixture.session.get());
    QJsonObject call = callJson(u"c3"_qs, u"+14805550123"_qs, 5, 60);
    call.insert(u"has_recording"_qs, true);
    // The record goes through the app's own decoder, so it has the form a server's answer would
    // give it.
    screen.store()->setCalls({json::decodeBytes<CallRecord>(QJsonDocument(call).toJson())});
    TranscriptCard card;
    card.setScreen(&screen);
    card.setCallId(u"c3"_qs);
    // The stage means something once the first read is answered.
    QTRY_VERIFY(card.loaded());
    QCOMPARE(card.stage(), enabled ? u"offer"_qs : u"off"_qs);
    // A queued transcript is what the card's next reads find.
    if (stage == u"transcribing")
        server.replaceRoute("GET", u"call-history/c3/transcript"_qs, StubResponse{status, {}, body});

    card.transcribe();
    // Busy at once, before the event loop has run; the wait below then lets the answer in.
    QVERIFY(card.busy());
    QTRY_VERIFY(!card.busy());
    QCOMPARE(card.stage(), stage);
    QCOMPARE(card.error(), error);
    const QList<RecordedRequest> sent = server.requestsTo("POST", u"call-history/c3/transcript"_qs);
    // One press sends one request; the check also guards the index in the next line.
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent[0].body.isEmpty());
}

OSTRANE_TEST_MAIN(TestTranscriptCard)
#include "tst_TranscriptCard.moc"
