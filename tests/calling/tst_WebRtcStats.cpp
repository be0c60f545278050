// webrtcbin's statistics of a peer connection, cut down to one track's W3C-shaped report.

#include "calling/mediaroom/peer/WebRtcStats.h"
#include "calling/telemetry/InboundSample.h"
#include "calling/telemetry/OutboundSample.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QTest>

using namespace ostrane;

namespace {

// Microseconds since the epoch: the sample's t below is the same moment in seconds. The number is
// under 2^53, so a double holds it exactly.
constexpr qint64 readingTime = 1'700'000'000'123'456;

// A publishing connection as webrtcbin 1.22 reports it (trimmed): the pair's own candidate is
// filed as "remote-candidate", and the far end's jitter comes in RTP clock units only.
const char *const sendingConnection = R"({
  "codec-stats-sink_0": {"id": "codec-stats-sink_0", "type": "codec", "mime-type": "audio/OPUS",
                         "clock-rate": 48000, "payload-type": 111, "timestamp": 11150783.1},
  "ice-candidate-local_1": {"id": "ice-candidate-local_1", "type": "remote-candidate",
                            "candidate-type": "relay", "protocol": "udp", "relay-protocol": "tls"},
  "ice-candidate-remote_1": {"id": "ice-candidate-remote_1", "type": "local-candidate",
                             "candidate-type": "host", "protocol": "tcp"},
  "ice-candidate-pair_1": {"id": "ice-candidate-pair_1", "type": "candidate-pair",
                           "local-candidate-id": "ice-candidate-local_1",
                           "remote-candidate-id": "ice-candidate-remote_1"},
  "rtp-inbound-stream-stats_9": {"id": "rtp-inbound-stream-stats_9", "type": "inbound-rtp", "kind": "audio",
                                 "ssrc": 9, "packets-received": 0},
  "rtp-outbound-stream-stats_7": {"id": "rtp-outbound-stream-stats_7", "type": "outbound-rtp", "kind": "audio",
                                  "ssrc": 7, "codec-id": "codec-stats-sink_0",
                                  "transport-id": "transport-stats_2", "packets-sent": 48, "bytes-sent": 7888},
  "rtp-remote-inbound-stream-stats_7": {"id": "rtp-remote-inbound-stream-stats_7", "type": "remote-inbound-rtp",
                                        "kind": "audio", "ssrc": 7, "local-id": "rtp-outbound-stream-stats_7",
                                        "packets-lost": -1, "round-trip-time": 0.0025,
                                        "gst-rtpsource-stats": {"rb-jitter": 240}},
  "transport-stats_2": {"id": "transport-stats_2", "type": "transport",
                        "selected-candidate-pair-id": "ice-candidate-pair_1"}
})";

// A receiving connection: two received streams, a codec entry without its type, the loss only
// in the RTP session's own figures, and the decoder's figures added to the stream.
const char *const receivingConnection = R"({
  "codec-stats-src_0": {"id": "codec-stats-src_0", "type": "codec"},
  "rtp-inbound-stream-stats_3": {"id": "rtp-inbound-stream-stats_3", "type": "inbound-rtp", "kind": "audio",
                                 "ssrc": 3, "packets-received": 5},
  "rtp-inbound-stream-stats_4": {"id": "rtp-inbound-stream-stats_4", "type": "inbound-rtp", "kind": "audio",
                                 "ssrc": 4, "codec-id": "codec-stats-src_0", "transport-id": "transport-stats_1",
                                 "packets-received": 125, "bytes-received": 20285, "jitter": 0.00225,
                                 "decoded-samples": 120000, "concealed-samples": 2880,
                                 "concealment-events": 2, "decoded-duration": 2.5,
                                 "gst-rtpsource-stats": {"packets-lost": 3}},
  "transport-stats_1": {"id": "transport-stats_1", "type": "transport",
                        "selected-candidate-pair-id": "no-such-pair"}
})";

// Nested objects become nested maps. Text that does not parse gives an empty map and no error, so
// a typo in a fixture reads as a connection without statistics.
QVariantMap connection(const char *json)
{
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

} // namespace

// Each test feeds a fixture through trackReport, which picks one RTP stream and follows its ids to
// the entries that describe it. The first two then read the report with the telemetry sample
// types, so they also hold the entry and field names to what those readers expect.
class TestWebRtcStats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheSentStreamWithTheFarEndAndThePath()
    {
        // The ssrc asked for is 0 while the stream sent has 7: when sending, the stream is found
        // without its number. The idle inbound stream 9 stays out of the report.
        const StatsReport report =
            WebRtcStats::trackReport(connection(sendingConnection), WebRtcStats::Direction::sending, 0, readingTime);
        QStringList types;
        for (const QJsonObject &entry : report.entries()) {
            types.append(entry.value(u"type"_qs).toString());
            // Every entry carries the caller's reading time, including the codec, whose own
            // timestamp in the fixture is 11150783.1.
            QCOMPARE(entry.value(u"timestamp"_qs).toDouble(), double(readingTime));
        }
        // The order counts too: the stream, the far end's view of it, then codec, transport, pair
        // and candidate as the ids lead from one to the next. The candidate the pair names as
        // local comes out as "local-candidate" though the fixture files it as remote; the far
        // candidate is not reported.
        QCOMPARE(types,
                 QStringList({u"outbound-rtp"_qs, u"remote-inbound-rtp"_qs, u"codec"_qs, u"transport"_qs,
                              u"candidate-pair"_qs, u"local-candidate"_qs}));

        const auto sample = OutboundSample::read(report);
        QVERIFY(sample);
        QCOMPARE(sample->t, 1'700'000'000.123456);
        QCOMPARE(sample->id, u"rtp-outbound-stream-stats_7"_qs);
        QCOMPARE(sample->codec, u"audio/OPUS"_qs);
        QCOMPARE(sample->stats.packetsSent, 48.0);
        QCOMPARE(sample->stats.bytesSent, 7888.0);
        QVERIFY(sample->remote);
        // A negative loss is passed on as it is, not raised to zero. RTCP's cumulative loss is
        // signed, and duplicated packets can take it below zero.
        QCOMPARE(sample->remote->packetsLost, -1.0);
        // 240 clock units / 48000 per second = 0.005 s. The clock rate comes from the codec entry
        // of the sent stream, as the far end's entry names no codec.
        QCOMPARE(sample->remote->jitter, 0.005);
        QCOMPARE(sample->remote->roundTripTime, 0.0025);
        QVERIFY(sample->pair);
        QCOMPARE(sample->pair->id, u"ice-candidate-pair_1"_qs);
        // The far candidate is a "host" one over tcp, so udp, tls and relay together show that the
        // pair's own candidate was read.
        QCOMPARE(sample->pair->protocol, u"udp"_qs);
        QCOMPARE(sample->pair->relayProtocol, u"tls"_qs);
        QVERIFY(sample->pair->relay);
    }

    void readsTheReceivedStreamOfTheTrack()
    {
        // Stream 3 sorts before stream 4 in the map, so taking the first inbound stream would give
        // 5 packets instead of 125.
        const StatsReport report = WebRtcStats::trackReport(connection(receivingConnection),
                                                            WebRtcStats::Direction::receiving, 4, readingTime);
        const auto sample = InboundSample::read(report);
        QVERIFY(sample);
        QCOMPARE(sample->id, u"rtp-inbound-stream-stats_4"_qs);
        // The codec entry has neither a MIME type nor a clock rate, yet the sample names Opus. The
        // sending test's "audio/OPUS" is the fixture's own spelling, kept as it is.
        QCOMPARE(sample->codec, u"audio/opus"_qs);
        QCOMPARE(sample->stats.packetsReceived, 125.0);
        QCOMPARE(sample->stats.bytesReceived, 20285.0);
        // Lifted out of the nested gst-rtpsource-stats, as the stream itself has no loss figure.
        QCOMPARE(sample->stats.packetsLost, 3.0);
        QCOMPARE(sample->stats.jitter, 0.00225);
        // The decoder's decoded-samples and decoded-duration arrive under the W3C names. The two
        // agree: 120000 samples at 48 kHz last 2.5 s.
        QCOMPARE(sample->stats.totalSamplesReceived, 120000.0);
        QCOMPARE(sample->stats.concealedSamples, 2880.0);
        QCOMPARE(sample->stats.concealmentEvents, 2.0);
        QCOMPARE(sample->stats.totalSamplesDuration, 2.5);
        // A figure the connection does not give stays absent; a zero would claim that it was
        // measured.
        QVERIFY(!sample->stats.silentConcealedSamples);
        // The transport names a pair the connection does not list: no path.
        QVERIFY(!sample->pair);
    }

    void hasNothingWithoutTheStream_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("direction");
        QTest::addColumn<quint32>("ssrc");
        // The fixture has streams 3 and 4 only; neither may stand in for 5.
        QTest::newRow("other ssrc") << QByteArray(receivingConnection) << int(WebRtcStats::Direction::receiving) << 5u;
        // This connection has inbound streams only, so even the sending lookup, which found stream
        // 7 above when asked for 0, has nothing to pick.
        QTest::newRow("nothing sent") << QByteArray(receivingConnection) << int(WebRtcStats::Direction::sending) << 0u;
        QTest::newRow("empty") << QByteArray("{}") << int(WebRtcStats::Direction::receiving) << 0u;
    }

    void hasNothingWithoutTheStream()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, direction);
        QFETCH(quint32, ssrc);
        // The direction travels through the data table as an int and is cast back here.
        const StatsReport report = WebRtcStats::trackReport(connection(json.constData()),
                                                            WebRtcStats::Direction(direction), ssrc, readingTime);
        // Without its stream the report is wholly empty: codec and transport entries are not
        // reported on their own, though the receiving fixture has both.
        QVERIFY(report.entries().isEmpty());
    }
};

OSTRANE_TEST_MAIN(TestWebRtcStats)
#include "tst_WebRtcStats.moc"
