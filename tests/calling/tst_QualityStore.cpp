/*
 * Checks how call quality reports are kept on disk and sent along with a call's hang-up request,
 * with a real temporary folder, a local stub server and a clock the test moves. A report is saved
 * first, then upload() makes the hang-up request, and a later sweep() sends what is still in the
 * folder. The saved file carries the state between these steps: the number of requests counted so
 * far and the earliest time for the next one. The tests therefore judge the store by its files and
 * by the requests that reached the server.
 */
#include "calling/telemetry/QualityStore.h"
#include "foundation/api/ServerAddress.h"
#include "foundation/json/OrderedJson.h"
#include "support/Await.h"
#include "support/StubApiServer.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

namespace {

// One call in three spellings: a QUuid for upload(), upper case for save() and the request path,
// and lower case for the file name. The tests rely on the store converting between them.
const QUuid kQualityCallId = QUuid::fromString(u"0f8fad5b-d9cb-469f-a165-70867728950e"_qs);
const QString upperId = u"0F8FAD5B-D9CB-469F-A165-70867728950E"_qs;
const QString fileName = u"0f8fad5b-d9cb-469f-a165-70867728950e.json"_qs;
const QString hangupPath = u"calls/0F8FAD5B-D9CB-469F-A165-70867728950E/hangup"_qs;
const QString endpoint = u"5d3c1f6e-0000-4000-8000-00000000ab12"_qs;

/// This machine's calling client for the stand-in at that address.
APIClient deviceClient(const QUrl &base)
{
    return APIClient(ServerAddress::parse(base.toString(), true), u"device-credential"_qs);
}

// Only a few fields are set. Two calls give equal values, so a test can save one and compare the
// result with another.
CallQuality qualityReport()
{
    CallQuality quality;
    quality.sdk = QStringLiteral("rooms/1.0");
    quality.seconds = CallQuality::Seconds{.joined = 12.5};
    quality.in = CallQuality::Inbound{.codec = QStringLiteral("opus"), .packets = 600};
    return quality;
}

/// A store in a fresh folder, a stand-in API and a clock the test sets.
struct StoreFixture {
    // The order of these members matters, because they are initialised from top to bottom: folder
    // needs root, and store needs folder.
    QTemporaryDir root;
    // Only the path is formed here. The folder itself does not exist until the store or put()
    // creates it, which hangupWithoutReport() depends on.
    QString folder = root.filePath(u"call-quality"_qs);
    double now = 1'800'000'000;
    // The store asks this lambda for the time, so changing `now` between calls moves its clock.
    QualityStore store{folder, [this] { return now; }};
    test::StubApiServer server;

    /// What the stand-in answers every hang-up request with; the test changes it as it goes.
    test::StubResponse hangupAnswer = test::StubResponse::json(200, QJsonObject{});

    StoreFixture()
    {
        QVERIFY(server.start());
        // The handler looks up hangupAnswer when a request comes in, so answer() takes effect
        // without a new route. Only the hang-up path of the one known call is routed.
        server.route("POST", hangupPath, [this](const test::RecordedRequest &) { return hangupAnswer; });
    }
    APIClient client() const { return deviceClient(server.baseUrl()); }
    QString path(const QString &name) const { return QDir(folder).filePath(name); }
    bool exists(const QString &name = fileName) const { return QFile::exists(path(name)); }
    // A missing file gives a default Entry instead of a failure, so use exists() where absence has
    // to be told apart.
    QualityStore::Entry entry(const QString &name = fileName) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return json::decodeBytes<QualityStore::Entry>(file.readAll());
    }
    // Writes around the store, to plant files it would not produce itself. The content is flushed
    // when `file` goes out of scope, before a sweep can read it.
    void put(const QString &name, const QByteArray &content) const
    {
        QDir().mkpath(folder);
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    void answer(int status, const QByteArray &retryAfter = {})
    {
        // The whole response is replaced, so a Retry-After header from an earlier answer does not
        // linger.
        hangupAnswer = test::StubResponse::json(status, QJsonObject{});
        if (!retryAfter.isEmpty())
            hangupAnswer.withHeader("Retry-After", retryAfter);
    }
    // Counts requests for the one known call only. Tests that must rule out other requests look at
    // server.requests() as well.
    qsizetype hangups() const { return server.requestsTo("POST", hangupPath).size(); }
    void sweep(const QString &endpointId = endpoint) { test::await(store.sweep(client(), endpointId)); }
};

} // namespace

class TestQualityStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hangupWithoutReport();
    void savedReportIsDeliveredAndRemoved();
    void threeRequestsAtMost();
    void refusedAtHangup_data();
    void refusedAtHangup();
    void tooManyRequestsWaitsForRetryAfter_data();
    void tooManyRequestsWaitsForRetryAfter();
    void sweepSendsOnlyThisRegistration();
    void sweepKeepsToItsOwnFolder();
    void namesAreCaseSensitive();
    void secondSweepReturnsAtOnce();
    void saveFailureIsLogged();
    void folderInTheDataFolder();
};

void TestQualityStore::hangupWithoutReport()
{
    StoreFixture f;
    f.answer(200);
    test::await(f.store.upload(f.client(), kQualityCallId, std::nullopt));
    QCOMPARE(f.hangups(), 1);
    // With no report to send, the hang-up request still goes out, with an empty body, and the
    // store leaves no folder behind.
    QVERIFY(f.server.requests().first().body.isEmpty());
    QVERIFY(!QDir(f.folder).exists());
}

void TestQualityStore::savedReportIsDeliveredAndRemoved()
{
    StoreFixture f;
    f.store.save(upperId, endpoint, qualityReport());
    QVERIFY(f.exists()); // lower-case file name
    QFile file(f.path(fileName));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The raw bytes are compared, so key order, spacing and the whole-number form of `at` are
    // fixed too. `posts` starts at 1 because the hang-up request that follows is already counted
    // when the report is saved.
    QCOMPARE(content,
             u"{\"call_id\":\"%1\",\"endpoint_id\":\"%2\",\"quality\":%3,\"posts\":1,\"at\":1800000000}"_qs
                 .arg(upperId, endpoint, QString::fromUtf8(json::encodeOrderedBytes(qualityReport())))
                 .toUtf8());

    f.answer(204);
    test::await(f.store.upload(f.client(), kQualityCallId, qualityReport()));
    QCOMPARE(f.hangups(), 1);
    const QJsonObject body = QJsonDocument::fromJson(f.server.requests().first().body).object();
    // The request carries the report alone. The ids, the count and the time from the file stay on
    // this machine.
    QCOMPARE(body.keys(), QStringList{u"quality"_qs});
    QCOMPARE(json::decode<CallQuality>(body.value(u"quality"_qs)), qualityReport());
    QVERIFY(!f.exists());
}

void TestQualityStore::threeRequestsAtMost()
{
    StoreFixture f;
    f.store.save(upperId, endpoint, qualityReport());
    // The hang-up request cannot reach the server: a port nobody listens on.
    QTcpServer closed;
    // Listening first lets the system pick a free port, and after close() a connection to it is
    // refused.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QUrl nowhere(u"http://127.0.0.1:%1/v1"_qs.arg(closed.serverPort()));
    closed.close();
    test::await(f.store.upload(deviceClient(nowhere), kQualityCallId, qualityReport()));
    // The failed hang-up request was counted on saving, so the count stays at 1. The two sweeps
    // below make requests two and three, of which the stub sees only those two.
    QCOMPARE(f.entry().posts, 1);

    f.answer(503);
    f.sweep();
    QCOMPARE(f.hangups(), 1);
    QCOMPARE(f.entry().posts, 2);
    // A 503 sets no waiting time, so the next sweep may send again although the clock has not
    // moved.
    QCOMPARE(f.entry().not_before, std::nullopt);
    f.sweep();
    QCOMPARE(f.hangups(), 2);
    QVERIFY(!f.exists()); // the third request failed: given up
    f.sweep();
    QCOMPARE(f.hangups(), 2);
}

void TestQualityStore::refusedAtHangup_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("kept");
    // The rows separate answers that a repeat cannot change, where the file goes, from those that
    // may turn out differently later, where it stays for a sweep.
    QTest::newRow("422 refuses for good") << 422 << false;
    QTest::newRow("404 refuses for good") << 404 << false;
    QTest::newRow("401 keeps for a fresh credential") << 401 << true;
    QTest::newRow("408 keeps") << 408 << true;
    QTest::newRow("500 keeps") << 500 << true;
}

void TestQualityStore::refusedAtHangup()
{
    QFETCH(int, status);
    QFETCH(bool, kept);
    StoreFixture f;
    f.store.save(upperId, endpoint, qualityReport());
    // Read before the upload, so that the comparison below covers the whole entry and not just its
    // count.
    const QualityStore::Entry saved = f.entry();
    f.answer(status);
    test::await(f.store.upload(f.client(), kQualityCallId, qualityReport()));
    QCOMPARE(f.exists(), kept);
    if (kept)
        QCOMPARE(f.entry(), saved); // untouched, no not_before
}

void TestQualityStore::tooManyRequestsWaitsForRetryAfter_data()
{
    QTest::addColumn<QByteArray>("retryAfter");
    QTest::addColumn<double>("wait");
    QTest::newRow("retry-after 120") << QByteArray("120") << 120.0;
    // Without the header the store waits 60 seconds of its own choice.
    QTest::newRow("no retry-after") << QByteArray() << 60.0;
}

void TestQualityStore::tooManyRequestsWaitsForRetryAfter()
{
    QFETCH(QByteArray, retryAfter);
    QFETCH(double, wait);
    StoreFixture f;
    f.store.save(upperId, endpoint, qualityReport());
    f.answer(429, retryAfter);
    test::await(f.store.upload(f.client(), kQualityCallId, qualityReport()));
    // With 120 seconds the entry must hold 1800000120, the time of the answer plus the wait, not
    // the wait itself.
    QCOMPARE(f.entry().not_before, f.now + wait);
    QCOMPARE(f.entry().posts, 1);

    // For a wait of 120 the first sweep runs 119 seconds after the answer, one too early, and the
    // second at 121, just past the limit.
    f.now += wait - 1;
    f.sweep();
    QCOMPARE(f.hangups(), 1); // too early: left alone
    QCOMPARE(f.entry().posts, 1);
    f.now += 2;
    f.answer(200);
    f.sweep();
    QCOMPARE(f.hangups(), 2);
    QVERIFY(!f.exists());
}

void TestQualityStore::sweepSendsOnlyThisRegistration()
{
    StoreFixture f;
    // Saved in upper case and swept in lower case: endpoint ids are compared without regard to
    // case.
    f.store.save(upperId, endpoint.toUpper(), qualityReport());
    const QString otherCall = u"1b4e28ba-2fa1-11d2-883f-0016d3cca427"_qs;
    f.store.save(otherCall, u"another-registration"_qs, qualityReport());
    f.answer(200);
    f.sweep(endpoint);
    QCOMPARE(f.hangups(), 1);
    QCOMPARE(f.server.requests().size(), 1); // the other report is deleted unsent
    QVERIFY(!f.exists());
    QVERIFY(!f.exists(otherCall + u".json"_qs));
}

void TestQualityStore::sweepKeepsToItsOwnFolder()
{
    StoreFixture f;
    // A file outside the folder that a crafted call id would name.
    QFile outside(f.root.filePath(u"victim.json"_qs));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.close();
    // Everything but the call id is well formed and the endpoint matches, so the id is the only
    // reason not to send it. Joined to the folder it would lead to victim.json in the folder
    // above.
    const QualityStore::Entry crafted{
        .call_id = u"../victim"_qs, .endpoint_id = endpoint, .quality = qualityReport(), .posts = 1, .at = 1};
    f.put(u"crafted.json"_qs, json::encodeOrderedBytes(crafted));
    f.put(u"broken.json"_qs, "{not json");
    f.put(u"incomplete.json"_qs, R"({"call_id":"x","endpoint_id":"y","quality":{"v":1},"posts":1,"at":1})");
    f.put(u"notes.txt"_qs, "kept");

    // The second pass shows that files the store cannot read are left alone again, not sent or
    // removed later.
    f.sweep();
    f.sweep();
    QCOMPARE(f.server.requests().size(), 0);
    QVERIFY(outside.exists());
    QVERIFY(!f.exists(u"crafted.json"_qs)); // not a call id: its own file is deleted
    QVERIFY(f.exists(u"broken.json"_qs));
    QVERIFY(f.exists(u"incomplete.json"_qs)); // quality lacks `complete`: unreadable, kept
    QVERIFY(f.exists(u"notes.txt"_qs));
}

void TestQualityStore::namesAreCaseSensitive()
{
    StoreFixture f;
    // A report under an upper-case name is read from that very file, sent, and settled there;
    // the lower-case file of the same call is another file.
    const QualityStore::Entry entry{
        .call_id = upperId, .endpoint_id = endpoint, .quality = qualityReport(), .posts = 1, .at = 1};
    f.put(upperId + u".json"_qs, json::encodeOrderedBytes(entry));
    f.answer(500);
    f.sweep();
    QCOMPARE(f.hangups(), 1);
    QCOMPARE(f.entry(upperId + u".json"_qs).posts, 2);
    // This asks for the lower-case name: the new count must not have gone into a second file. The
    // check needs a file system that tells the two names apart.
    QVERIFY(!f.exists());
    f.answer(200);
    f.sweep();
    QCOMPARE(f.hangups(), 2);
    QVERIFY(!f.exists(upperId + u".json"_qs));
}

void TestQualityStore::secondSweepReturnsAtOnce()
{
    StoreFixture f;
    f.store.save(upperId, endpoint, qualityReport());
    // The slow answer keeps the first sweep waiting while the second one is started.
    f.hangupAnswer.delayMs = 300;

    // A QCoro task starts running when it is called, so the store is already sweeping on the next
    // line. The task is kept in order to be awaited further down.
    QCoro::Task<> first = f.store.sweep(f.client(), endpoint);
    QVERIFY(f.store.isSweeping());
    test::await(f.store.sweep(f.client(), endpoint)); // returns at once, sends nothing
    QVERIFY(f.store.isSweeping());
    test::await(std::move(first));
    QVERIFY(!f.store.isSweeping());
    QCOMPARE(f.hangups(), 1);
}

void TestQualityStore::saveFailureIsLogged()
{
    StoreFixture f;
    QFile blocker(f.folder); // a file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Qt Test fails the test if an announced message does not come, so this also proves that the
    // error is logged. The pattern leaves the reason open, since that text depends on the system.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"^Call quality not stored for %1: .+"_qs.arg(upperId)));
    f.store.save(upperId, endpoint, qualityReport());

    QTest::ignoreMessage(QtCriticalMsg, "Call quality not stored for ../x: not a call id");
    f.store.save(u"../x"_qs, endpoint, qualityReport());
    // This is where "../x" would have landed if it had been joined to the folder.
    QVERIFY(!QFile::exists(f.root.filePath(u"x.json"_qs)));

    f.answer(200); // the hang-up request still goes out
    test::await(f.store.upload(f.client(), kQualityCallId, qualityReport()));
    QCOMPARE(f.hangups(), 1);
}

void TestQualityStore::folderInTheDataFolder()
{
    const QString folder = QualityStore::defaultDirectory();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QVERIFY2(folder.startsWith(data + u'/') && folder.endsWith(u"/call-quality"_qs), qPrintable(folder));
    // With /home/u/.local/share as the data folder, which has 4 slashes, the result must have 6:
    // one for the application's folder and one for call-quality.
    QCOMPARE(folder.count(u'/'), data.count(u'/') + 2); // one folder for the application in between
}

OSTRANE_TEST_MAIN(TestQualityStore)
#include "tst_QualityStore.moc"
