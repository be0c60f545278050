/*
 * Feeds call statistics reports, both recorded fixtures and short hand-written lists, to the
 * readers of InboundSample, OutboundSample and QualityPair and compares what they pick out. The
 * tests build a StatsReport, pass it to a static read() and check the optional that comes back,
 * where empty means that the report holds nothing usable. The hand-written reports pin down which
 * entry wins when several could match and what a missing link between entries leads to. No state
 * is shared between tests, so a new lookup case needs only a new data row.
 */
#include "calling/telemetry/InboundSample.h"
#include "calling/telemetry/OutboundSample.h"
#include "calling/telemetry/StatsReport.h"
#include "foundation/json/JsonCodec.h"
#include "support/BuildPaths.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

using namespace ostrane;

namespace {

// A missing file ends the whole program through qFatal. QVERIFY would not compile here, because it
// returns without a value from a function that must give one.
StatsReport fixture(const char *name)
{
    QFile file(test::sourcePath(QStringLiteral("tests/calling/fixtures/") + QLatin1StringView(name)));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return StatsReport::fromJson(json::parse(file.readAll()));
}

StatsReport report(const QByteArray &jsonList)
{
    return StatsReport::fromJson(json::parse(jsonList));
}

/// The fixture without the entries of the given ids.
StatsReport without(const StatsReport &source, const QStringList &ids)
{
    QList<QJsonObject> kept;
    for (const QJsonObject &entry : source.entries()) {
        // An entry without an id reads as an empty string and is therefore kept. The order of the
        // rest is unchanged, which matters because the readers take the first match.
        if (!ids.contains(entry.value(u"id"_qs).toString()))
            kept.append(entry);
    }
    return StatsReport(kept);
}

} // namespace

// Qt Test pairs each slot with the slot of the same name plus _data: the latter fills the table,
// then the former runs once for each row.
class TestQualityStatsInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsRecordedRemoteTrack();
    void noAudioStreamNoSample();
    void readsRecordedLocalTrack();
    void farEndReport_data();
    void farEndReport();
    void candidatePair_data();
    void candidatePair();
};

void TestQualityStatsInput::readsRecordedRemoteTrack()
{
    const auto sample = InboundSample::read(fixture("stats-remote-audio.json"));
    QVERIFY(sample);
    QCOMPARE(sample->t, 1700000000.123456);
    QCOMPARE(sample->id, u"IT01A2"_qs); // the first audio stream; video and the second stream skipped
    QCOMPARE(sample->codec, u"audio/opus"_qs);
    const InboundStats &stats = sample->stats;
    QCOMPARE(stats.packetsReceived, 2990.0);
    // The loss count is signed, since duplicates can make more packets arrive than were expected.
    // It must come through as -3, not clamped to zero.
    QCOMPARE(stats.packetsLost, -3.0);
    QCOMPARE(stats.packetsDiscarded, 4.0);
    QCOMPARE(stats.jitter, 0.012);
    QCOMPARE(stats.jitterBufferEmittedCount, 2870400.0);
    QCOMPARE(stats.silentConcealedSamples, 960.0);
    QCOMPARE(stats.removedSamplesForAcceleration, 800.0);
    QCOMPARE(stats.totalSamplesDuration, 59.8);
    QCOMPARE(sample->pair,
             (QualityPair{.id = u"CPa~b"_qs, .protocol = u"udp"_qs, .relay = false, .currentRoundTripTime = 0.042}));

    // A type, a kind and an id are enough for a sample. Absent figures equal a default
    // InboundStats, and absent codec and pair stay empty instead of failing the read.
    const auto bare = InboundSample::read(report(R"([{"type":"inbound-rtp","kind":"audio","id":"A"}])"));
    QVERIFY(bare);
    QCOMPARE(bare->stats, InboundStats{});
    QCOMPARE(bare->codec, std::nullopt);
    QCOMPARE(bare->pair, std::nullopt);
}

void TestQualityStatsInput::noAudioStreamNoSample()
{
    // Taking out both ids leaves no audio stream in the report, so neither reader may fall back to
    // the video entry.
    const StatsReport videoOnly = without(fixture("stats-remote-audio.json"), {u"IT01A2"_qs, u"IT01A3"_qs});
    QVERIFY(!InboundSample::read(videoOnly));
    QVERIFY(!OutboundSample::read(videoOnly));
    // A JSON string where a list is expected must still give a report, one that simply has no
    // audio stream.
    QVERIFY(!InboundSample::read(StatsReport::fromJson(QJsonValue(u"not a report"_qs))));
}

void TestQualityStatsInput::readsRecordedLocalTrack()
{
    const auto sample = OutboundSample::read(fixture("stats-local-audio.json"));
    QVERIFY(sample);
    QCOMPARE(sample->t, 1700000001.5);
    QCOMPARE(sample->id, u"OT01A9"_qs);
    QCOMPARE(sample->codec, u"audio/opus"_qs);
    QCOMPARE(sample->stats, (OutboundSample::Stats{.packetsSent = 3000, .bytesSent = 240000}));
    QCOMPARE(sample->remote, (OutboundSample::Remote{.packetsLost = 12, .jitter = 0.008, .roundTripTime = 0.051}));
    QCOMPARE(sample->source, std::nullopt); // the media source's figures are not read
    // For a relayed pair relayProtocol is the protocol towards the relay server, so tls can stand
    // beside udp. The round trip time is left out of the expected value and so must be absent.
    QCOMPARE(sample->pair,
             (QualityPair{.id = u"CPr~s"_qs, .protocol = u"udp"_qs, .relay = true, .relayProtocol = u"tls"_qs}));
}

void TestQualityStatsInput::farEndReport_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<double>>("lost");
    // R0 comes first and points back at O1, yet R1 wins because the stream's remoteId names it,
    // even though its own localId is "other". The result is 2, not 1.
    QTest::newRow("by remote id") << QByteArray(R"([
        {"type":"remote-inbound-rtp","id":"R0","localId":"O1","packetsLost":1},
        {"type":"outbound-rtp","kind":"audio","id":"O1","remoteId":"R1"},
        {"type":"remote-inbound-rtp","id":"R1","localId":"other","packetsLost":2}])")
                                  << std::optional(2.0);
    // No entry has the id "gone", so the search turns to localId: R2 belongs to X and is passed
    // over, R3 belongs to O1 and gives -4.
    QTest::newRow("remote id names nothing: by local id") << QByteArray(R"([
        {"type":"outbound-rtp","kind":"audio","id":"O1","remoteId":"gone"},
        {"type":"remote-inbound-rtp","id":"R2","localId":"X","packetsLost":3},
        {"type":"remote-inbound-rtp","id":"R3","localId":"O1","packetsLost":-4}])")
                                                          << std::optional(-4.0);
    QTest::newRow("no remote id: by local id") << QByteArray(R"([
        {"type":"outbound-rtp","kind":"audio","id":"O1"},
        {"type":"remote-inbound-rtp","id":"R3","localId":"O1","packetsLost":5}])")
                                               << std::optional(5.0);
    // Both ways fail: R9 is not in the report, and R3 belongs to another stream. The sample exists
    // but has no remote part.
    QTest::newRow("no far-end entry") << QByteArray(R"([
        {"type":"outbound-rtp","kind":"audio","id":"O1","remoteId":"R9"},
        {"type":"remote-inbound-rtp","id":"R3","localId":"O2","packetsLost":5}])")
                                      << std::optional<double>();
}

void TestQualityStatsInput::farEndReport()
{
    QFETCH(QByteArray, json);
    QFETCH(std::optional<double>, lost);
    const auto sample = OutboundSample::read(report(json));
    QVERIFY(sample);
    // Presence is compared first, and a mismatch ends the test here, so the dereference below is
    // reached only when there is a remote part.
    QCOMPARE(sample->remote.has_value(), lost.has_value());
    if (lost)
        QCOMPARE(sample->remote->packetsLost, lost);
}

void TestQualityStatsInput::candidatePair_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<QualityPair>>("pair");
    // The transport's choice cannot be found, so the pairs are searched. P1 is nominated but
    // unfinished, P2 succeeded without nomination, and only P3 meets both conditions.
    QTest::newRow("selected pair names nothing: first nominated, succeeded")
        << QByteArray(R"([
        {"type":"transport","id":"T","selectedCandidatePairId":"gone"},
        {"type":"candidate-pair","id":"P1","nominated":true,"state":"in-progress"},
        {"type":"candidate-pair","id":"P2","nominated":false,"state":"succeeded"},
        {"type":"candidate-pair","id":"P3","nominated":true,"state":"succeeded","currentRoundTripTime":0.02}])")
        << std::optional(QualityPair{.id = u"P3"_qs, .currentRoundTripTime = 0.02});
    QTest::newRow("nominated but in progress: none") << QByteArray(R"([
        {"type":"candidate-pair","id":"P1","nominated":true,"state":"in-progress"}])")
                                                     << std::optional<QualityPair>();
    QTest::newRow("relay without relay protocol")
        << QByteArray(R"([
        {"type":"candidate-pair","id":"P","nominated":true,"state":"succeeded","localCandidateId":"L"},
        {"type":"local-candidate","id":"L","candidateType":"relay","protocol":"udp"}])")
        << std::optional(QualityPair{.id = u"P"_qs, .protocol = u"udp"_qs, .relay = true});
    // A relay protocol alone marks the pair as relayed, although the candidate's type says host.
    QTest::newRow("host with relay protocol")
        << QByteArray(R"([
        {"type":"candidate-pair","id":"P","nominated":true,"state":"succeeded","localCandidateId":"L"},
        {"type":"local-candidate","id":"L","candidateType":"host","protocol":"tcp","relayProtocol":"udp"}])")
        << std::optional(QualityPair{.id = u"P"_qs, .protocol = u"tcp"_qs, .relay = true, .relayProtocol = u"udp"_qs});
    // The selected pair is taken although it is not nominated. Its candidate L1 is absent and L2
    // must not stand in for it, so protocol and relay stay unset.
    QTest::newRow("local candidate of another pair")
        << QByteArray(R"([
        {"type":"transport","id":"T","selectedCandidatePairId":"P"},
        {"type":"candidate-pair","id":"P","nominated":false,"state":"succeeded","localCandidateId":"L1","currentRoundTripTime":0.1},
        {"type":"local-candidate","id":"L2","candidateType":"relay","protocol":"udp"}])")
        << std::optional(QualityPair{.id = u"P"_qs, .currentRoundTripTime = 0.1});
}

void TestQualityStatsInput::candidatePair()
{
    QFETCH(QByteArray, json);
    QFETCH(std::optional<QualityPair>, pair);
    QCOMPARE(QualityPair::read(report(json)), pair);
}

// The moc output is included below because the Q_OBJECT class is defined in a source file, not in
// a header.
OSTRANE_TEST_MAIN(TestQualityStatsInput)
#include "tst_QualityStatsInput.moc"
