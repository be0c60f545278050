/*
 * Tests the seeded account through HTTP requests to a stub server, and reads many of the answers
 * with the app's own record types. init() loads a fresh account and starts a server for each test;
 * a request then passes from send() or sendBytes() to exchange() and on to the server's fallback,
 * which asks the recordings first and the account second. Tests may change the account, by request
 * or directly, since the next init() replaces it. For audio, playedAudio() confirms the link,
 * header and length before channelLevel() reads the samples.
 */
#include "support/standin/BusyAccount.h"
#include "support/standin/StandInAccount.h"
#include "support/standin/StandInRecordings.h"

#include "calling/endpoint/CallAdmissions.h"
#include "contacts/records/Contact.h"
#include "contacts/records/ContactDraft.h"
#include "foundation/api/APIError.h"
#include "foundation/api/JSONValue.h"
#include "foundation/api/MultipartForm.h"
#include "foundation/links/MediaLink.h"
#include "foundation/records/ActiveCalls.h"
#include "foundation/records/TenantSettings.h"
#include "history/records/CallNote.h"
#include "history/records/CallOptions.h"
#include "history/records/HandledCaller.h"
#include "history/transcript/CallTranscript.h"
#include "messaging/records/Message.h"
#include "messaging/records/MessageThread.h"

#include "support/TestRegistry.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <stdexcept>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Has no leading slash, so exchange() puts it under the API's base address.
const QString kContacts = QStringLiteral("tenants/t-harbour/contacts");

// One HTTP answer, read twice: `bytes` is the payload as received, `body` the same payload parsed.
// `body` stays empty when the payload is not a JSON object, as with audio or a 204, and `status`
// is 0 when no HTTP response came.
struct Answer {
    int status = 0;
    QJsonObject body;
    QByteArray bytes;
    QByteArray contentType;
};

const QString kMessageLink = QStringLiteral("tenants/t-harbour/voicemail-boxes/box-maya/messages/vm-1/link");

/// The loudness of one channel of a 16-bit WAV between two times, as RMS from 0 to 1.
double channelLevel(const QByteArray &wav, int channel, qint64 fromMs, qint64 toMs)
{
    // A plain PCM WAV starts with 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk
    // header, 44 in all. The caller must pass at least that much, because the channel count at
    // byte 22 and the rate at byte 24 are read without a length check.
    constexpr qsizetype kHeaderBytes = 44;
    const int kFrameBytes = qFromLittleEndian<quint16>(wav.constData() + 22) * 2;
    const int rate = qFromLittleEndian<qint32>(wav.constData() + 24);
    const qint64 frames = (wav.size() - kHeaderBytes) / kFrameBytes;
    // Times become frame numbers, held within the audio: at 8000 frames a second, 1500 ms is frame
    // 12000. The end is also held at or after the start, so a range beyond the audio becomes
    // empty, not negative.
    const qint64 first = std::clamp<qint64>(fromMs * rate / 1000, 0, frames);
    const qint64 last = std::clamp<qint64>(toMs * rate / 1000, first, frames);
    double sum = 0;
    for (qint64 f = first; f < last; ++f) {
        // The channels are interleaved, two bytes a sample. In stereo, channel 1 of frame 10 is at
        // byte 44 + 10 * 4 + 1 * 2 = 86. Dividing by 32768 brings the 16-bit range to -1 up to
        // just under 1.
        const double v =
            qFromLittleEndian<qint16>(wav.constData() + kHeaderBytes + f * kFrameBytes + qsizetype(channel) * 2)
            / 32768.0;
        sum += v * v;
    }
    // An empty range counts as silence; without this case it would divide zero by zero and give
    // NaN, which fails every comparison.
    return last > first ? std::sqrt(sum / double(last - first)) : 0.0;
}

} // namespace

/// The stand-in's seeded account over real HTTP: its sign-in, that what the app writes is what
/// it reads next, and the recorded call's transcript and audio.
class TestStandInAccount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    // Qt Test pairs a slot ending in _data with the test of the same name: this one fills the
    // table, then the test runs once for each row, with init() before each run.
    void signsInOnlyTheSeededLogin_data();
    void signsInOnlyTheSeededLogin();
    void keepsWhatIsWritten();
    void seededTimesKeepTheirAgeNow();
    void servesPagesWholeAndRefusesWhatItCannotRead_data();
    void servesPagesWholeAndRefusesWhatItCannotRead();
    void pagesListsAsTheServerDoes();
    void servesTheRecordedCallsTranscriptAndAudio();
    void servesTheSeededVoicemailMessage();
    void seedReadsAsTheAppReadsIt();
    void answersWhatTheAppSendsAsTheAppReadsIt();

private:
    // The default token is the seeded session; an empty one sends the request with no session at
    // all.
    Answer send(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                const QByteArray &token = "Bearer stand-in-session-maya");
    /// Sends bytes as they are, with their content type.
    Answer sendBytes(const QByteArray &method, const QString &path, const QByteArray &bytes,
                     const QByteArray &contentType);
    Answer exchange(const QByteArray &method, const QString &path, const QByteArray &bytes,
                    const QByteArray &contentType, const QByteArray &token);
    /// Asks for the link at `linkPath` and reads the audio behind it as the app's player would:
    /// a WAV of that many channels and milliseconds; empty (with a failure) otherwise.
    QByteArray playedAudio(const QString &linkPath, int channels, qint64 lengthMs);

    std::unique_ptr<StubApiServer> m_server;
    // A member that init() assigns to and never recreates, so the reference held by m_recordings
    // stays valid. It is declared before m_recordings and is therefore destroyed after it.
    StandInAccount m_account;
    std::unique_ptr<StandInRecordings> m_recordings;
    QNetworkAccessManager m_network;
};

// Runs before each test and each data row, so neither a contact written nor a message deleted by
// one run is seen by the next.
void TestStandInAccount::init()
{
    m_account = StandInAccount();
    QVERIFY2(m_account.load(QStringLiteral(OSTRANE_STAND_IN_DATA)), qPrintable(m_account.error()));
    m_server = std::make_unique<StubApiServer>();
    // The server must be listening before the recordings are made, because their links carry its
    // address and port.
    QVERIFY(m_server->start());
    m_recordings = std::make_unique<StandInRecordings>(m_account, m_server->baseUrl());
    m_server->setFallback([this](const RecordedRequest &request) {
        // The recordings come first and return none for whatever they leave to the account. With
        // the order reversed they would never be asked, as the account answers every request it
        // gets, if only with a refusal.
        if (auto answer = m_recordings->answer(request))
            return *answer;
        return m_account.answer(request);
    });
}

Answer TestStandInAccount::send(const QByteArray &method, const QString &path, const QJsonObject &body,
                                const QByteArray &token)
{
    // An empty object is sent as no bytes at all, not as "{}", so a GET or a DELETE carries no
    // payload.
    const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    return exchange(method, path, bytes, "application/json", token);
}

Answer TestStandInAccount::sendBytes(const QByteArray &method, const QString &path, const QByteArray &bytes,
                                     const QByteArray &contentType)
{
    return exchange(method, path, bytes, contentType, "Bearer stand-in-session-maya");
}

// The one place where requests leave the test. A relative path is joined to the base by text,
// because URL resolution would replace the last segment of a base path that has no slash at its
// end. A path from the root is resolved instead, which drops the base path: "/voicemail/vm-9.wav"
// lands directly under host and port.
Answer TestStandInAccount::exchange(const QByteArray &method, const QString &path, const QByteArray &bytes,
                                    const QByteArray &contentType, const QByteArray &token)
{
    // A path from the root is outside the API ("/recordings/…").
    QNetworkRequest request(path.startsWith(u'/') ? m_server->baseUrl().resolved(QUrl(path))
                                                  : QUrl(m_server->baseUrl().toString() + u'/' + path));
    // With no token the header is left out, so the server sees a request without a session, not
    // one with an empty session.
    if (!token.isEmpty())
        request.setRawHeader("Authorization", token);
    request.setRawHeader("Content-Type", contentType);
    // Takes the verb as bytes, so GET, POST, PATCH and DELETE share one route. The reply belongs
    // to the caller, hence the unique_ptr.
    std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, bytes));
    // The reply makes progress only while events are handled, so a loop runs until it has
    // finished. Connecting before exec() cannot miss the signal, since it too is delivered from
    // the loop.
    QEventLoop loop;
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Reading drains the reply, so the bytes are taken once and used for both the parsed and the
    // raw field.
    const QByteArray received = reply->readAll();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            QJsonDocument::fromJson(received).object(), received,
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
}

void TestStandInAccount::signsInOnlyTheSeededLogin_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    // The text the app would show for a refusal. It is empty in the accepted row, where the test
    // doesn't look at it.
    QTest::addColumn<QString>("reads");
    const QString refused = QStringLiteral("The username or password is incorrect.");
    QTest::newRow("seeded password") << QStringLiteral("stand-in 2026") << 200 << QString();
    QTest::newRow("wrong password") << QStringLiteral("stand-in 2025") << 401 << refused;
    QTest::newRow("no password") << QString() << 401 << refused;
}

void TestStandInAccount::signsInOnlyTheSeededLogin()
{
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, reads);
    // The login goes out with an empty token, since no session exists before it.
    const Answer answer =
        send("POST", QStringLiteral("auth/login"),
             {{QStringLiteral("username"), m_account.username()}, {QStringLiteral("password"), password}}, {});
    QCOMPARE(answer.status, status);
    // A refused login carries the service's code, so the person reads about the password, not
    // about an expired session.
    if (status != 200)
        QCOMPARE(APIError(answer.status, APIError::readDetail(answer.bytes)).description(), reads);
    // A missing key reads as an empty object or string here, so for a refused login these
    // comparisons prove that neither a token nor a tenant was handed out.
    const QJsonObject data = answer.body.value(u"data").toObject();
    QCOMPARE(data.value(u"access_token").toString(), status == 200 ? m_account.sessionToken() : QString());
    QCOMPARE(data.value(u"user").toObject().value(u"tenant").toObject().value(u"id").toString(),
             status == 200 ? QStringLiteral("t-harbour") : QString());
}

// Follows one contact through create, change, conflict and delete. The steps build on each other:
// the id from the first answer and the list read after it serve as the reference for all later
// checks of the contacts.
void TestStandInAccount::keepsWhatIsWritten()
{
    // A number is sent as typed and kept in full international form; a short code as it is.
    const QJsonObject draft{{QStringLiteral("name"), QStringLiteral("Rosa Diaz")},
                            {QStringLiteral("numbers"),
                             QJsonArray{QJsonObject{{QStringLiteral("number"), QStringLiteral("(602) 555-0111")}},
                                        QJsonObject{{QStringLiteral("number"), QStringLiteral("32665")}}}}};
    const Answer created = send("POST", kContacts, draft);
    QCOMPARE(created.status, 200);
    const QString id = created.body.value(u"data").toObject().value(u"id").toString();
    QVERIFY(!id.isEmpty());
    const QJsonArray numbers = created.body.value(u"data").toObject().value(u"numbers").toArray();
    // The punctuation goes and the country code is added: "(602) 555-0111" becomes "+16025550111".
    // The five digits of the short code are too few for that and come back untouched.
    QCOMPARE(numbers.at(0).toObject().value(u"number").toString(), QStringLiteral("+16025550111"));
    QCOMPARE(numbers.at(1).toObject().value(u"number").toString(), QStringLiteral("32665"));
    const QJsonArray listed = send("GET", kContacts).body.value(u"data").toArray();
    QCOMPARE(listed.last().toObject().value(u"name").toString(), QStringLiteral("Rosa Diaz"));

    // Only the company is sent. The name must survive, which shows that a PATCH merges into the
    // contact and doesn't replace it.
    const Answer changed =
        send("PATCH", kContacts + u'/' + id, {{QStringLiteral("company"), QStringLiteral("Diaz Co")}});
    QCOMPARE(changed.status, 200);
    const QJsonObject read = send("GET", kContacts + u'/' + id).body.value(u"data").toObject();
    QCOMPARE(read.value(u"company").toString(), QStringLiteral("Diaz Co"));
    QCOMPARE(read.value(u"name").toString(), QStringLiteral("Rosa Diaz"));
    // Creating the contact and changing it once brings the revision to 2.
    QCOMPARE(read.value(u"revision").toInt(), 2);

    // A number Rosa holds is refused to another contact, naming her; she may keep it.
    const QJsonObject other{{QStringLiteral("name"), QStringLiteral("Rosa's shop")},
                            {QStringLiteral("numbers"),
                             QJsonArray{QJsonObject{{QStringLiteral("number"), QStringLiteral("40404")}},
                                        QJsonObject{{QStringLiteral("number"), QStringLiteral("602-555-0111")}}}}};
    // Rosa's number is written differently here, as "602-555-0111", so the conflict is found only
    // if numbers are compared in their international form.
    const Answer taken = send("POST", kContacts, other);
    QCOMPARE(taken.status, 409);
    const QJsonObject refusal = taken.body.value(u"error").toObject();
    QCOMPARE(refusal.value(u"code").toString(), QStringLiteral("number_taken"));
    // Compares whole objects, so the refusal may tell the contact's id and name and nothing more
    // of her record.
    QCOMPARE(refusal.value(u"contact").toObject(),
             (QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("Rosa Diaz")}}));
    // The path counts from zero: 40404 at index 0 is free, and the number at index 1 is the one
    // already held.
    QCOMPARE(refusal.value(u"fields").toArray().first().toObject().value(u"path").toString(),
             QStringLiteral("numbers.1.number"));
    // The refused contact left nothing behind, not even its free number under a new entry: the
    // list is as long as before.
    QCOMPARE(send("GET", kContacts).body.value(u"data").toArray().size(), listed.size());
    // The same two numbers are accepted on Rosa's own contact, because a number its own holder
    // sends again is no conflict.
    QCOMPARE(send("PATCH", kContacts + u'/' + id, {{QStringLiteral("numbers"), other.value(u"numbers")}}).status, 200);

    QCOMPARE(send("DELETE", kContacts + u'/' + id).status, 204);
    QCOMPARE(send("GET", kContacts + u'/' + id).status, 404);
    QCOMPARE(send("GET", kContacts).body.value(u"data").toArray().size(), listed.size() - 1);

    // A call that just ended is first in the history.
    m_account.prepend(QStringLiteral("call-history"), {{QStringLiteral("id"), QStringLiteral("c-new")}});
    // Asked without a limit, the history comes back whole, so the total in its paging can be
    // checked against the size of the array.
    const QJsonObject page = send("GET", QStringLiteral("call-history")).body;
    const QJsonArray history = page.value(u"data").toArray();
    QCOMPARE(history.first().toObject().value(u"id").toString(), QStringLiteral("c-new"));
    // Its paging counts it.
    QCOMPARE(page.value(u"paging").toObject().value(u"total_items").toInt(), int(history.size()));
}

// Loads the account in two ways: init() gives no time, so the dates are moved to the present,
// while the second account below is given a fixed moment and can be compared with exact texts.
void TestStandInAccount::seededTimesKeepTheirAgeNow()
{
    // Served now: the caller waiting in the queue has waited 80 seconds, as when it was seeded,
    // not the hours since that day.
    const QJsonObject queue = send("GET", QStringLiteral("tenants/t-harbour/live-queues"))
                                  .body.value(u"data")
                                  .toObject()
                                  .value(u"queues")
                                  .toArray()
                                  .first()
                                  .toObject();
    const QDateTime since = QDateTime::fromString(
        queue.value(u"waiting").toArray().first().toObject().value(u"since").toString(), Qt::ISODate);
    QVERIFY(since.isValid());
    const qint64 waited = since.secsTo(QDateTime::currentDateTimeUtc());
    // The lower bound leaves one second for rounding to whole seconds; the upper one leaves a
    // minute for a slow run between loading the account and reading the queue. A wait from 79 to
    // 140 seconds passes.
    QVERIFY2(waited >= 79 && waited <= 80 + 60, qPrintable(QString::number(waited)));
    QCOMPARE(queue.value(u"number").toString(), QStringLiteral("600"));

    // Every date-time moves by the same span; other texts stay as written.
    StandInAccount later;
    // Stands in for the present in load(). The parked call's time must then be 18:59:00, one
    // minute before it, and the agent's status must date from 09:00:00, ten hours before it.
    const QDateTime hourOn = QDateTime::fromString(QStringLiteral("2026-12-16T19:00:00Z"), Qt::ISODate);
    QVERIFY2(later.load(QStringLiteral(OSTRANE_STAND_IN_DATA), hourOn), qPrintable(later.error()));
    // Read straight from the account with resource(), as this second account has no server in
    // front of it.
    const QJsonObject parked =
        later.resource(QStringLiteral("tenants/t-harbour/parked-calls")).toArray().first().toObject();
    QCOMPARE(parked.value(u"since").toString(), QStringLiteral("2026-12-16T18:59:00Z"));
    QCOMPARE(parked.value(u"number").toString(), QStringLiteral("701"));
    const QJsonObject message =
        later.resource(QStringLiteral("tenants/t-harbour/voicemail-messages")).toArray().first().toObject();
    QCOMPARE(message.value(u"created_at").toString(), QStringLiteral("2026-12-16T10:12:30Z"));
    QCOMPARE(later.resource(QStringLiteral("me/agent")).toObject().value(u"status_changed_at").toString(),
             QStringLiteral("2026-12-16T09:00:00Z"));
}

QByteArray TestStandInAccount::playedAudio(const QString &linkPath, int channels, qint64 lengthMs)
{
    // The link is one the app's player opens; the audio behind it needs no session.
    const Answer linked = send("POST", linkPath, {{QStringLiteral("purpose"), QStringLiteral("play")}});
    const QUrl url =
        ostrane::MediaLink{linked.body.value(u"data").toObject().value(u"url").toString()}.playableURL(true);
    // Only the path of the link is requested, and its leading slash makes exchange() send it to
    // this test's server. The host and port in the link are therefore compared separately below.
    // The empty token shows that the audio needs no session.
    const Answer audio = send("GET", url.path(), {}, {});
    const QByteArray &wav = audio.bytes;
    // The order matters: the fields at bytes 22 and 24 are read only once the RIFF and WAVE marks
    // have matched. The length must be exact: 3000 ms of stereo at 8000 frames a second is 24000
    // frames, or 96000 bytes after the header.
    const bool played = linked.status == 200 && url.host() == u"127.0.0.1" && url.port() == int(m_server->port())
        && audio.status == 200 && audio.contentType == "audio/wav" && wav.startsWith("RIFF")
        && wav.mid(8, 8) == "WAVEfmt " && qFromLittleEndian<quint16>(wav.constData() + 22) == channels
        && (wav.size() - 44) / (qsizetype(channels) * 2)
            == lengthMs * qFromLittleEndian<qint32>(wav.constData() + 24) / 1000;
    // Failure is reported as an empty array with a warning that shows the header bytes. Callers
    // must check for it before they measure anything, as channelLevel() needs a whole header.
    if (!played) {
        qWarning() << linkPath << linked.status << url << audio.status << audio.contentType << wav.left(44).toHex();
        return {};
    }
    return wav;
}

void TestStandInAccount::servesPagesWholeAndRefusesWhatItCannotRead_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<int>("status");
    // The exact keys at the top of the answer, in the sorted order in which QJsonObject lists
    // them, so an extra key fails the row as well as a missing one.
    QTest::addColumn<QStringList>("keys");
    // The whole body, compact, where it matters.
    QTest::addColumn<QByteArray>("body");
    const QByteArray maya = "Bearer stand-in-session-maya";
    QTest::newRow("a resource, in its envelope") << QByteArray("GET") << QStringLiteral("me") << maya << 200
                                                 << QStringList{QStringLiteral("data")} << QByteArray();
    QTest::newRow("a page, whole") << QByteArray("GET") << QStringLiteral("call-history?page=1&limit=50") << maya << 200
                                   << QStringList{QStringLiteral("data"), QStringLiteral("paging")} << QByteArray();
    QTest::newRow("an item of a page") << QByteArray("GET") << QStringLiteral("call-history/c-1001") << maya << 200
                                       << QStringList{QStringLiteral("data")} << QByteArray();
    // An id that isn't in the history is a 404 with an error and no data, unlike a call that
    // merely lacks a transcript, which answers 200 with null further down.
    QTest::newRow("nothing there") << QByteArray("GET") << QStringLiteral("call-history/c-404") << maya << 404
                                   << QStringList{QStringLiteral("error")} << QByteArray();
    QTest::newRow("no session") << QByteArray("GET") << QStringLiteral("me") << QByteArray() << 401
                                << QStringList{QStringLiteral("error")} << QByteArray();
    QTest::newRow("another session") << QByteArray("GET") << QStringLiteral("me") << QByteArray("Bearer other") << 401
                                     << QStringList{QStringLiteral("error")} << QByteArray();
    QTest::newRow("the transcript of a call without one is null")
        << QByteArray("GET") << QStringLiteral("call-history/c-1000/transcript") << maya << 200
        << QStringList{QStringLiteral("data")} << QByteArray(R"({"data":null})");
    QTest::newRow("the transcript of no call")
        << QByteArray("GET") << QStringLiteral("call-history/c-404/transcript") << maya << 404
        << QStringList{QStringLiteral("error")}
        << QByteArray(R"({"error":{"message":"Nothing at call-history/c-404/transcript."}})");
    QTest::newRow("the transcript without the session")
        << QByteArray("GET") << QStringLiteral("call-history/c-1000/transcript") << QByteArray() << 401
        << QStringList{QStringLiteral("error")} << QByteArray(R"({"error":{"message":"Sign in again."}})");
    QTest::newRow("the recording link of a call without one")
        << QByteArray("POST") << QStringLiteral("call-history/c-1000/recording-link") << maya << 404
        << QStringList{QStringLiteral("error")} << QByteArray(R"({"error":{"message":"This call has no recording."}})");
    // Call c-1001 does have a recording, so the 401 shows that the session is asked for before a
    // link is given.
    QTest::newRow("the recording link without the session")
        << QByteArray("POST") << QStringLiteral("call-history/c-1001/recording-link") << QByteArray() << 401
        << QStringList{QStringLiteral("error")} << QByteArray(R"({"error":{"message":"Sign in again."}})");
    // Sent without a token and still a 404, not a 401: audio paths don't ask for a session, so the
    // only thing to refuse is the recording itself.
    QTest::newRow("the audio of a call without one")
        << QByteArray("GET") << QStringLiteral("/recordings/c-1000.wav") << QByteArray() << 404
        << QStringList{QStringLiteral("error")} << QByteArray(R"({"error":{"message":"No such recording."}})");
    // The id contains an escaped slash. It must match no call and end in the same plain refusal as
    // a call without a recording.
    QTest::newRow("the audio of no call")
        << QByteArray("GET") << QStringLiteral("/recordings/c%2F1001.wav") << QByteArray() << 404
        << QStringList{QStringLiteral("error")} << QByteArray(R"({"error":{"message":"No such recording."}})");
    const QByteArray noMessage(R"({"error":{"message":"No such message."}})");
    QTest::newRow("the link of a message without the session")
        << QByteArray("POST") << kMessageLink << QByteArray() << 401 << QStringList{QStringLiteral("error")}
        << QByteArray(R"({"error":{"message":"Sign in again."}})");
    // This row and the next two each change one part of the valid link path: the message, the box,
    // then the tenant. All three must match before a link is given, and the refusal doesn't tell
    // which part was wrong.
    QTest::newRow("the link of no message")
        << QByteArray("POST") << QStringLiteral("tenants/t-harbour/voicemail-boxes/box-maya/messages/vm-9/link") << maya
        << 404 << QStringList{QStringLiteral("error")} << noMessage;
    QTest::newRow("the link of a message in another box")
        << QByteArray("POST") << QStringLiteral("tenants/t-harbour/voicemail-boxes/box-front/messages/vm-1/link")
        << maya << 404 << QStringList{QStringLiteral("error")} << noMessage;
    QTest::newRow("the link of a message of another tenant")
        << QByteArray("POST") << QStringLiteral("tenants/t-other/voicemail-boxes/box-maya/messages/vm-1/link") << maya
        << 404 << QStringList{QStringLiteral("error")} << noMessage;
    QTest::newRow("the audio of no message")
        << QByteArray("GET") << QStringLiteral("/voicemail/vm-9.wav") << QByteArray() << 404
        << QStringList{QStringLiteral("error")} << noMessage;
}

void TestStandInAccount::servesPagesWholeAndRefusesWhatItCannotRead()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, token);
    QFETCH(int, status);
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, body);
    // The empty object means that the POST rows send no payload either.
    const Answer answer = send(method, path, {}, token);
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.body.keys(), keys);
    // The answer is written out again in compact form before comparing, so spacing in the server's
    // JSON doesn't matter. Rows with an empty expected body check only the status and the keys.
    if (!body.isEmpty())
        QCOMPARE(QJsonDocument(answer.body).toJson(QJsonDocument::Compact), body);
}

void TestStandInAccount::pagesListsAsTheServerDoes()
{
    // Reduces a page to the ids in their order and its paging, so each case below is a single
    // comparison.
    const auto idsAndPaging = [this](const QString &path) {
        const QJsonObject body = send("GET", path).body;
        QStringList ids;
        for (const QJsonValue call : body.value(u"data").toArray())
            ids << call.toObject().value(u"id").toString();
        return std::pair(ids, body.value(u"paging").toObject());
    };
    const auto paging = [](int page, int items, int pages) {
        return QJsonObject{{u"page"_qs, page}, {u"total_items"_qs, items}, {u"total_pages"_qs, pages}};
    };
    // The seed has three calls, so a limit of 2 gives two pages: two calls on the first and one on
    // the second.
    QCOMPARE(idsAndPaging(u"call-history?page=1&limit=2"_qs),
             std::pair(QStringList{u"c-1001"_qs, u"c-1000"_qs}, paging(1, 3, 2)));
    QCOMPARE(idsAndPaging(u"call-history?who=mine&page=2&limit=2"_qs),
             std::pair(QStringList{u"c-0999"_qs}, paging(2, 3, 2)));
    // A page past the end is no error: it has no calls, and its paging repeats the page asked for
    // with the true totals.
    QCOMPARE(idsAndPaging(u"call-history?page=3&limit=2"_qs), std::pair(QStringList{}, paging(3, 3, 2)));
    QCOMPARE(idsAndPaging(u"call-history"_qs).first.size(), 3); // no limit: whole

    // The busy account: the seed's calls first, its made-up ones after, the oldest last.
    QFile seed(QStringLiteral(OSTRANE_STAND_IN_DATA));
    QVERIFY(seed.open(QIODevice::ReadOnly));
    const BusyAccount busy;
    // Loads over the account in place, so the server that is already running serves the grown one
    // from here on.
    QVERIFY(m_account.load(busy.grown(QJsonDocument::fromJson(seed.readAll()).object())));
    // 200 full pages of 50 hold 10000 calls, and three remain for page 201. The total therefore
    // fits the made-up calls plus the seed's three, and the last id on that page is the oldest
    // call.
    const auto [last, lastPaging] = idsAndPaging(u"call-history?page=201&limit=50"_qs);
    QCOMPARE(lastPaging, paging(201, busy.calls + 3, 201));
    QCOMPARE(last.size(), 3);
    const QJsonObject oldest = send("GET", u"call-history/"_qs + last.constLast()).body.value(u"data").toObject();
    QCOMPARE(oldest.value(u"from").toObject().value(u"name").toString(), BusyAccount::oldestCaller());
    QCOMPARE(send("GET", u"tenants/t-harbour/contacts"_qs).body.value(u"data").toArray().size(), busy.contacts + 3);
    QCOMPARE(send("GET", u"extension-directory"_qs).body.value(u"data").toArray().size(), busy.team + 4);

    // The threads by cursor: a page of the size asked for and the cursor of the rest, the last
    // page without one.
    const auto threadPage = [this](const QString &query) {
        // The cursor is returned as a raw JSON value, so that text, null and a missing key can be
        // told apart.
        const QJsonObject body = send("GET", u"tenants/t-harbour/messaging/conversations?"_qs + query).body;
        return std::pair(body.value(u"data").toArray(), body.value(u"next_cursor"));
    };
    const int threads = busy.threads + 2; // and the seed's own two
    const QJsonArray whole = threadPage(u"filter=open"_qs).first; // no limit: whole
    QCOMPARE(whole.size(), threads);
    const auto [first, cursor] = threadPage(u"filter=open&limit=50"_qs);
    QCOMPARE(first.size(), 50);
    QCOMPARE(first.first(), whole.first());
    QVERIFY(cursor.isString());
    // Continues after the first 50 threads with a limit large enough for all the rest. Starting at
    // index 50 of the whole list shows that no thread is skipped or repeated where the pages meet.
    const auto [rest, end] = threadPage(u"filter=open&limit=1000&cursor="_qs + cursor.toString());
    QCOMPARE(rest.size(), threads - 50);
    QCOMPARE(rest.first(), whole.at(50));
    // Only an explicit null passes: a missing key would read as undefined, for which isNull() is
    // false. The last page must therefore still carry the key.
    QVERIFY(end.isNull());
    // Newest first, as the server lists them: the seed's two among the made-up ones.
    const auto lastAt = [](const QJsonValue &thread) {
        // Compares moments, not texts, so times written differently would still be ordered
        // rightly.
        return QDateTime::fromString(thread.toObject().value(u"last_message_at").toString(), Qt::ISODate);
    };
    // Equal times are allowed, since two threads may share a moment. A failure prints the index of
    // the later thread of the pair.
    for (qsizetype i = 1; i < whole.size(); ++i)
        QVERIFY2(lastAt(whole.at(i - 1)) >= lastAt(whole.at(i)), qPrintable(QString::number(i)));
}

void TestStandInAccount::servesTheRecordedCallsTranscriptAndAudio()
{
    const QJsonObject call = send("GET", QStringLiteral("call-history/c-1001")).body.value(u"data").toObject();
    QVERIFY(call.value(u"has_recording").toBool());
    // The length comes from the history's record of the call in whole seconds, and the audio must
    // have exactly that length.
    const qint64 recordedMs =
        call.value(u"recordings").toArray().first().toObject().value(u"seconds").toInteger() * 1000;

    // The transcript decodes as the app decodes it, and agrees with the facts in the history.
    const Answer read = send("GET", QStringLiteral("call-history/c-1001/transcript"));
    QCOMPARE(read.status, 200);
    const auto transcript = ostrane::json::decode<ostrane::CallTranscript>(read.body.value(u"data"));
    QCOMPARE(transcript.state, call.value(u"transcript").toObject().value(u"state").toString());
    QCOMPARE(transcript.analysis_state.value_or(QString()), QStringLiteral("done"));
    QVERIFY(transcript.analysis);
    QCOMPARE(transcript.analysis->title.value_or(QString()),
             call.value(u"transcript").toObject().value(u"title").toString());
    QVERIFY(transcript.channel_roles);
    // The other party is on channel 0 and the account's side on channel 1, the same numbers by
    // which each line names its speaker's channel.
    QCOMPARE(transcript.channel_roles->value(QStringLiteral("0")), QStringLiteral("external"));
    QCOMPARE(transcript.channel_roles->value(QStringLiteral("1")), QStringLiteral("business"));
    QVERIFY(transcript.segments && transcript.segments->size() >= 4);

    const QByteArray wav = playedAudio(QStringLiteral("call-history/c-1001/recording-link"), 2, recordedMs);
    QVERIFY(!wav.isEmpty());

    // Each line is heard on its speaker's channel only, and every line lies within the audio.
    for (const auto &line : *transcript.segments) {
        QVERIFY2(line.end_ms <= recordedMs, qPrintable(line.text));
        const int speaker = int(line.channel);
        const qint64 middle = (line.start_ms + line.end_ms) / 2;
        // Measures two seconds around the middle of the line, away from its edges: a line from
        // 4000 to 9000 ms is measured from 5500 to 7500.
        const double heard = channelLevel(wav, speaker, middle - 1000, middle + 1000);
        // The other channel is measured over the whole line and must be all but silent, so lines
        // of the two speakers may not overlap in the seed.
        const double other = channelLevel(wav, 1 - speaker, line.start_ms, line.end_ms);
        QVERIFY2(heard > 0.05, qPrintable(QStringLiteral("%1: %2").arg(line.text).arg(heard)));
        QVERIFY2(other < 0.001, qPrintable(QStringLiteral("%1: %2").arg(line.text).arg(other)));
    }
    // Silence before the first word.
    QCOMPARE(channelLevel(wav, 0, 0, transcript.segments->first().start_ms)
                 + channelLevel(wav, 1, 0, transcript.segments->first().start_ms),
             0.0);
}

void TestStandInAccount::servesTheSeededVoicemailMessage()
{
    const QJsonArray messages =
        send("GET", QStringLiteral("tenants/t-harbour/voicemail-messages")).body.value(u"data").toArray();
    QCOMPARE(messages.size(), 1);
    const qint64 lengthMs = messages.first().toObject().value(u"duration_seconds").toInteger() * 1000;
    // The loop below runs from 1000 ms to one second before the end. A message of 2000 ms or less
    // would give it no step, and the check for speech would pass without measuring anything.
    QVERIFY(lengthMs > 2000);

    const QByteArray wav = playedAudio(kMessageLink, 1, lengthMs);
    QVERIFY(!wav.isEmpty());

    // A moment of silence, then the caller speaks through the message.
    QCOMPARE(channelLevel(wav, 0, 0, 300), 0.0);
    // Takes every other second: a message of 10000 ms is measured from 1000, 3000, 5000 and 7000.
    // Each window ends before the message does.
    for (qint64 at = 1000; at < lengthMs - 1000; at += 2000)
        QVERIFY2(channelLevel(wav, 0, at, at + 1000) > 0.05, qPrintable(QString::number(at)));

    // A message the app deleted has no link any more.
    QCOMPARE(send("DELETE", QStringLiteral("tenants/t-harbour/voicemail-messages/vm-1")).status, 204);
    // The same link gave audio a moment ago. The message was deleted through the tenant's list and
    // is asked for through its box, so both paths must see the one deletion.
    QCOMPARE(send("POST", kMessageLink).status, 404);
}

// What the app reads of the seed decodes with its own strict codec: an opened thread, the
// account's time zone, the calls in progress, the history's options, a call's notes and a note
// just added, a caller marked handled and the mark taken back.
void TestStandInAccount::seedReadsAsTheAppReadsIt()
{
    // Throws where a test macro would not do: inside a lambda the macro would return from the
    // lambda only, and the test would go on. The handler at the end turns the exception into a
    // failure that names the path.
    const auto data = [this](const QByteArray &method, const QString &path, const QJsonObject &body = {}) {
        const Answer answer = send(method, path, body);
        if (answer.status != 200)
            throw std::runtime_error(QStringLiteral("%1 answered %2").arg(path).arg(answer.status).toStdString());
        return answer.body.value(u"data");
    };
    try {
        const auto thread =
            json::decode<MessageThread>(data("GET", QStringLiteral("tenants/t-harbour/messaging/conversations/th-1")));
        QCOMPARE(thread.messages.size(), 2);
        QVERIFY(!thread.reply_blocked);
        QCOMPARE(json::decode<TenantSettings>(data("GET", QStringLiteral("tenants/t-harbour"))).timezone,
                 QStringLiteral("America/Phoenix"));
        const auto live = json::decode<ActiveCalls>(data("GET", QStringLiteral("tenants/t-harbour/active-calls")));
        QVERIFY(live.live && live.on_a_call);
        QCOMPARE(json::decode<CallOptions>(data("GET", QStringLiteral("call-history/options"))).timezone,
                 QStringLiteral("America/Phoenix"));
        // A call nobody has written on: no notes yet, then the first.
        const QString notes = QStringLiteral("call-history/c-1001/notes");
        QVERIFY(json::decode<QList<CallNote>>(data("GET", notes)).isEmpty());
        // Only the text is sent; the author's name in the answer comes from the signed-in account.
        const auto added =
            json::decode<CallNote>(data("POST", notes, {{QStringLiteral("body"), QStringLiteral("Wants Thursday")}}));
        QCOMPARE(added.body, QStringLiteral("Wants Thursday"));
        QCOMPARE(added.author_name, QStringLiteral("Maya Okafor"));
        // Compares whole notes, so the list must hold exactly what adding the note answered, with
        // the same id and time if the record has them.
        QCOMPARE(json::decode<QList<CallNote>>(data("GET", notes)), QList<CallNote>{added});
        // Tom's missed call: marking him handled answers the mark, the list reads it back, and
        // taking it back empties the list again.
        const QString handled = QStringLiteral("call-history/c-0999/handled");
        const auto mark = json::decode<HandledCaller>(data("POST", handled));
        // The request names only the call; the number in the mark is taken from that call's
        // record.
        QCOMPARE(mark.number, QStringLiteral("+14805550166"));
        const QString marks = QStringLiteral("call-history/handled-callers");
        QCOMPARE(json::decode<QList<HandledCaller>>(data("GET", marks)), QList<HandledCaller>{mark});
        // Sent directly, because a successful DELETE answers 204 and the helper above accepts
        // nothing but 200.
        QCOMPARE(send("DELETE", handled).status, 204);
        QVERIFY(json::decode<QList<HandledCaller>>(data("GET", marks)).isEmpty());
    } catch (const std::exception &failure) {
        QFAIL(failure.what());
    }
}

void TestStandInAccount::answersWhatTheAppSendsAsTheAppReadsIt()
{
    // Like the helper in the test before, but it takes an answer already received, so it serves
    // both JSON and form requests. The message includes the server's own words.
    const auto data = [](const Answer &answer, const QString &what) {
        if (answer.status != 200)
            throw std::runtime_error(QStringLiteral("%1 answered %2: %3")
                                         .arg(what)
                                         .arg(answer.status)
                                         .arg(QString::fromUtf8(answer.bytes))
                                         .toStdString());
        return answer.body.value(u"data");
    };
    // The boundary must be set before body() is called, and the same one goes into the content
    // type, as the server can split the parts only by the boundary named there.
    const auto form = [](QList<QPair<QString, QString>> fields, QList<MultipartForm::File> files = {}) {
        MultipartForm sent;
        sent.boundary = MultipartForm::newBoundary();
        sent.fields = std::move(fields);
        sent.files = std::move(files);
        return std::pair(sent.body(), "multipart/form-data; boundary=" + sent.boundary.toUtf8());
    };
    try {
        // A reply in Priya's thread, with a picture, as the composer sends it: the thread then
        // ends with it.
        const QString messaging = QStringLiteral("tenants/t-harbour/messaging/");
        const auto [reply, replyType] =
            form({{u"body"_qs, u"See you Thursday"_qs}, {u"from_number_id"_qs, u"did-1"_qs}},
                 {{u"images"_qs, u"map.jpg"_qs, u"image/jpeg"_qs, QByteArray(300, 'j')}});
        // The form names neither recipient nor sender number: the recipient comes from the thread,
        // and "did-1" is resolved to the number it stands for.
        const auto replied = json::decode<Message>(
            data(sendBytes("POST", messaging + u"conversations/th-1/messages"_qs, reply, replyType), u"a reply"_qs));
        QCOMPARE(replied.body, u"See you Thursday"_qs);
        QCOMPARE(replied.conversation_id, u"th-1"_qs);
        QCOMPARE(replied.from_number, u"+14805550100"_qs);
        QCOMPARE(replied.to_numbers, QList<QString>{u"+16025550142"_qs});
        QCOMPARE(replied.media.size(), 1);
        // The picture is 300 bytes long, so this count shows that the file part was cut out
        // exactly, with no bytes of the boundary or its line breaks.
        QCOMPARE(replied.media.constFirst().size_bytes, std::optional<qint64>(300));
        const auto thread =
            json::decode<MessageThread>(data(send("GET", messaging + u"conversations/th-1"_qs), u"the thread"_qs));
        QCOMPARE(thread.messages.constLast().id, replied.id);

        // A new text to a number nobody has texted opens a thread that reads back.
        const auto [first, firstType] = form({{u"to"_qs, u"+14805550177"_qs},
                                              {u"body"_qs, u"Your order is ready"_qs},
                                              {u"from_number_id"_qs, u"did-1"_qs}});
        const auto started = json::decode<Message>(
            data(sendBytes("POST", messaging + u"messages"_qs, first, firstType), u"a new text"_qs));
        // The new thread is known only by the id in the answer to the text, so reading it by that
        // id shows that the thread was really stored.
        const auto opened = json::decode<MessageThread>(
            data(send("GET", messaging + u"conversations/"_qs + started.conversation_id), u"the new thread"_qs));
        QCOMPARE(opened.messages.size(), 1);
        QCOMPARE(opened.messages.constFirst().body, u"Your order is ready"_qs);

        // A new contact as the editor sends it comes back as a contact, with ids for its numbers.
        ContactDraft draft;
        draft.name = u"Lena Ortiz"_qs;
        draft.numbers = {ContactDraft::Number{
            .label = u"Mobile"_qs, .number = u"(602) 555-0188"_qs, .ext = {}, .kind = u"mobile"_qs}};
        // The body is built by the app's own draft, so the test covers the field names the app
        // really sends.
        const QJsonObject body = JSONValue(draft.body()).toJson().toObject();
        const auto contact = json::decode<Contact>(data(send("POST", kContacts, body), u"a new contact"_qs));
        QCOMPARE(contact.name, u"Lena Ortiz"_qs);
        QCOMPARE(contact.numbers.size(), 1);
        QVERIFY(!contact.numbers.constFirst().id.isEmpty());
        // Reading the contact again must give the same record, including the ids given to its
        // numbers when it was created.
        QCOMPARE(json::decode<Contact>(data(send("GET", kContacts + u'/' + contact.id), u"the contact"_qs)), contact);

        // Taking Ana from the front desk's queue admits the call to her number; she then waits
        // no more, and a second take is refused.
        const QString take = u"tenants/t-harbour/live-queues/q-front/callers/lq-1/take"_qs;
        const QJsonObject endpoint{{u"endpoint_id"_qs, u"5d3c1b2a-0f9e-4d8c-b7a6-1e2d3c4b5a69"_qs}};
        // The body names only the endpoint that takes the call. The answer must give the caller's
        // number and an admission that isn't empty.
        const auto admitted = json::decode<TakeAdmission>(data(send("POST", take, endpoint), u"a take"_qs));
        QCOMPARE(admitted.to, u"+16235550133"_qs);
        QVERIFY(!admitted.admission.isEmpty());
        // The very same request is repeated, so only the changed queue can explain the 409: the
        // caller left it with the first take.
        QCOMPARE(send("POST", take, endpoint).status, 409);
    } catch (const std::exception &failure) {
        QFAIL(failure.what());
    }
}

OSTRANE_TEST_MAIN(TestStandInAccount)
#include "tst_StandInAccount.moc"
