/*
 * Checks how timestamped notes and cumulative counters become a call quality report. Tests pass
 * every time in as plain seconds, so no clock or waiting is involved: published() sets the start
 * at 1000, notes and samples follow in time order, and report(now) counts whatever is still open
 * up to now. Received audio is followed per stream and cut into windows of about 5 s, from which
 * the worst is chosen.
 */
#include "calling/telemetry/QualityAccumulator.h"
#include "foundation/json/OrderedJson.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

namespace {

using Level = QualityAccumulator::Level;

/// Received audio at t with cumulative counters.
struct In {
    // Tests fill this by position, so the field order matters: {1000, 100, 3} means t, received
    // and lost, with the other counters 0 and the stream "A".
    double t;
    double received = 0;
    double lost = 0;
    double samples = 0;
    double concealed = 0;
    QString id = QStringLiteral("A");
};

// Sets all four counters, so a 0 counts as a reported value and not as a missing one. Jitter,
// codec and pair stay unset for tests to add.
InboundSample inbound(const In &in)
{
    InboundSample sample;
    sample.t = in.t;
    sample.id = in.id;
    sample.stats.packetsReceived = in.received;
    sample.stats.packetsLost = in.lost;
    sample.stats.totalSamplesReceived = in.samples;
    sample.stats.concealedSamples = in.concealed;
    return sample;
}

// The round trip time stays unset; a test that needs one sets it on the result.
QualityPair pair(const QString &id, const QString &protocol, bool relay = false,
                 const std::optional<QString> &relayProtocol = {})
{
    return {.id = id, .protocol = protocol, .relay = relay, .relayProtocol = relayProtocol};
}

/// An accumulator whose microphone was published at 1000.
QualityAccumulator published()
{
    QualityAccumulator accumulator;
    accumulator.notePublished(1000);
    // Had this second call counted, the times in the reports would start from 1005 and come out 5
    // s short.
    accumulator.notePublished(1005); // set once
    return accumulator;
}

} // namespace

class TestQualityAccumulator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noPublicationNoReport();
    void callWithoutSamples();
    void windowsAndSampledTime();
    void newStreamRestartsCountersAndWindows();
    void counterDroppingWithinStreamIsRestart();
    void worstWindowFigures();
    void worstWindowChoice_data();
    void worstWindowChoice();
    void connectionQualitySeconds();
    void openHoldCountsToEndOfMedia();
    void reconnections();
    void transportAndCodecs();
    void sentAudio();
};

void TestQualityAccumulator::noPublicationNoReport()
{
    QualityAccumulator accumulator;
    accumulator.addInbound(inbound({1000, 10}));
    // The sample alone is not enough: without a publication there is no start to measure from, and
    // so no report.
    QCOMPARE(accumulator.report(1010), std::nullopt);
}

void TestQualityAccumulator::callWithoutSamples()
{
    QualityAccumulator accumulator = published();
    accumulator.noteConnectionQuality(std::nullopt, 1001); // no level: ignored
    // 1030.04 − 1000 = 30.04 s, which the report rounds to 30.
    const auto report = accumulator.report(1030.04);
    QVERIFY(report);
    QCOMPARE(*report->seconds,
             (CallQuality::Seconds{.joined = 30, .sampled = 0, .held = 0, .reconnecting = 0, .reconnecting_max = 0}));
    QCOMPARE(report->worst, std::nullopt);
    QCOMPARE(report->in, CallQuality::Inbound{});
    QCOMPARE(report->transport, (CallQuality::Transport{.relay = false, .pair_changes = 0}));
    QCOMPARE(accumulator.report(1030.04), report); // reporting changes nothing
    const QByteArray text = json::encodeOrderedBytes(*report);
    // Figures without a value are left out of the JSON while their group stays as an empty object.
    // Zero counts and false are written, and the order of the keys is fixed.
    QVERIFY2(
        text.contains(R"("reconnects":0,"quality_seconds":{},"transport":{"relay":false,"pair_changes":0},"out":{})"),
        text.constData());
    QVERIFY(text.endsWith(R"("in":{}})"));
}

void TestQualityAccumulator::windowsAndSampledTime()
{
    QualityAccumulator accumulator = published();
    // The window opened at 0 is still open at 4 and closes at 6; the next runs from 6 to 9.
    // Sampled time is therefore 6 + 3 = 9 s. Only the last sample carries concealment.
    for (const double t : {0.0, 2.0, 4.0, 6.0, 9.0})
        accumulator.addInbound(inbound({1000 + t, t * 50, 0, t * 48000, t == 9.0 ? 4800.0 : 0.0}));
    const auto report = accumulator.report(1010);
    QCOMPARE(report->seconds->sampled, 9.0);
    // The concealment lies in the window still open at report time (6 to 9 s).
    QCOMPARE(report->worst->at_s, 6.0);
    QCOMPARE(report->worst->span_s, 3.0);
}

void TestQualityAccumulator::newStreamRestartsCountersAndWindows()
{
    QualityAccumulator accumulator = published();
    accumulator.addInbound(inbound({1000, 100, 3}));
    accumulator.addInbound(inbound({1005, 200, 5}));
    accumulator.addInbound(inbound({1006, 50, 2, 0, 0, QStringLiteral("B")}));
    accumulator.addInbound(inbound({1011, 80, -1, 0, 0, QStringLiteral("B")}));
    accumulator.addInbound(inbound({1012, 10, 4, 0, 0, QStringLiteral("C")}));
    const auto report = accumulator.report(1020);
    // Counters are cumulative, so each stream adds its last value and not a sum of its samples.
    QCOMPARE(report->in->packets, 200 + 80 + 10);
    QCOMPARE(report->in->lost, 5 + 0 + 4); // a negative last loss counts as none
    // Stream C has a single sample: it adds to the counters but covers no time.
    QCOMPARE(report->seconds->sampled, 10.0); // 0–5 and 6–11; no window spans two streams
}

void TestQualityAccumulator::counterDroppingWithinStreamIsRestart()
{
    QualityAccumulator accumulator = published();
    // A counter cannot fall while it keeps running, so 500 to 20 means it restarted. The 500 is
    // kept and the last value after the restart is added: 500 + 30 = 530.
    accumulator.addInbound(inbound({1000, 500}));
    accumulator.addInbound(inbound({1002, 20}));
    accumulator.addInbound(inbound({1003, 30}));
    QCOMPARE(accumulator.report(1004)->in->packets, 530);
}

void TestQualityAccumulator::worstWindowFigures()
{
    QualityAccumulator accumulator = published();
    // The figures come from the differences between the two samples. Concealed: 2400 of 48000
    // samples, 5 %. Silent concealment grows by 960, leaving 1440 audible, 3 %. Lost: 10 of 240 +
    // 10 expected packets, 4 %.
    InboundSample open = inbound({1010, 1000, 40, 96000, 4800});
    open.stats.silentConcealedSamples = 100;
    InboundSample close = inbound({1015, 1240, 50, 144000, 7200});
    close.stats.silentConcealedSamples = 1060;
    // Jitter and round trip are given in seconds and reported in whole milliseconds: 12.5 becomes
    // 13 and 40.4 becomes 40.
    close.stats.jitter = 0.0125;
    close.pair = QualityPair{.id = u"P"_qs, .currentRoundTripTime = 0.0404};
    accumulator.addInbound(open);
    accumulator.addInbound(close);
    const auto worst = accumulator.report(1020)->worst;
    QCOMPARE(worst,
             (CallQuality::Worst{.at_s = 10,
                                 .span_s = 5,
                                 .concealed_pct = 5,
                                 .audible_pct = 3,
                                 .loss_pct = 4,
                                 .jitter_ms = 13,
                                 .rtt_ms = 40}));
}

void TestQualityAccumulator::worstWindowChoice_data()
{
    // Three windows of one stream, each 5 s: per window the concealed samples (of 48000)
    // and the lost packets (of 100 expected).
    QTest::addColumn<QList<double>>("concealed");
    QTest::addColumn<QList<double>>("lost");
    QTest::addColumn<std::optional<double>>("worstAt");
    QTest::addColumn<std::optional<double>>("lossPct");
    // The windows start at 0, 5 and 10 s. Here the second has 960 of 48000 concealed, 2 % against
    // 1 %, and wins although the first lost more packets: concealment is compared before loss.
    QTest::newRow("most concealment") << QList<double>{480, 960, 0} << QList<double>{5, 0, 0} << std::optional(5.0)
                                      << std::optional(0.0);
    QTest::newRow("equal concealment: more loss")
        << QList<double>{480, 480, 0} << QList<double>{1, 2, 0} << std::optional(5.0) << std::optional(2.0);
    // A later window must be strictly worse to replace an earlier one, so the first stays.
    QTest::newRow("all equal: earliest") << QList<double>{480, 480, 480} << QList<double>{2, 2, 2} << std::optional(0.0)
                                         << std::optional(2.0);
    QTest::newRow("loss only") << QList<double>{0, 0, 0} << QList<double>{0, 3, 1} << std::optional(5.0)
                               << std::optional(3.0);
    // With no concealment and no loss there is no worst window at all, rather than one full of
    // zeros.
    QTest::newRow("neither") << QList<double>{0, 0, 0} << QList<double>{0, 0, 0} << std::optional<double>()
                             << std::optional<double>();
}

void TestQualityAccumulator::worstWindowChoice()
{
    QFETCH(QList<double>, concealed);
    QFETCH(QList<double>, lost);
    QFETCH(std::optional<double>, worstAt);
    QFETCH(std::optional<double>, lossPct);
    QualityAccumulator accumulator = published();
    // Holds running totals, because the accumulator expects cumulative counters; the loop adds
    // each window's share to them.
    In running{1000};
    // The sample with all counters at 0 opens the first window; without it the first 5 s would
    // have no starting point.
    accumulator.addInbound(inbound(running));
    for (qsizetype i = 0; i < concealed.size(); ++i) {
        running.t += 5;
        running.lost += lost.at(i);
        // Received and lost always add up to 100 per window, so the number of lost packets is also
        // the loss in percent.
        running.received += 100 - lost.at(i);
        running.samples += 48000;
        running.concealed += concealed.at(i);
        accumulator.addInbound(inbound(running));
    }
    const auto worst = accumulator.report(1020)->worst;
    // Presence is compared first, so the row that expects no worst window fails here if one turns
    // up.
    QCOMPARE(worst.has_value(), worstAt.has_value());
    if (worst) {
        QCOMPARE(worst->at_s, worstAt);
        QCOMPARE(worst->loss_pct, lossPct);
    }
}

void TestQualityAccumulator::connectionQualitySeconds()
{
    QualityAccumulator accumulator = published();
    accumulator.noteConnectionQuality(Level::good, 1010);
    accumulator.noteConnectionQuality(Level::poor, 1040);
    // Good lasts from 1010 to 1040, 30 s. Poor is still open and counts up to the report, 10 s.
    // The time before the first level belongs to no state.
    QCOMPARE(*accumulator.report(1050)->quality_seconds,
             (CallQuality::States{.excellent = 0, .good = 30, .poor = 10, .lost = 0}));
    accumulator.closeQualityState(1045);
    // The state was closed at 1045, so poor stays at 5 s however late the report is taken.
    QCOMPARE(accumulator.report(1090)->quality_seconds->poor, 5.0);
}

void TestQualityAccumulator::openHoldCountsToEndOfMedia()
{
    QualityAccumulator accumulator = published();
    accumulator.noteHeld(1010);
    // Must not restart the hold: the first one lasts from 1010 to 1015.
    accumulator.noteHeld(1012); // already on hold
    accumulator.noteResumed(1015);
    accumulator.noteResumed(1016);
    accumulator.noteHeld(1020);
    // 5 s from the finished hold plus 10 s from the one open since 1020.
    QCOMPARE(accumulator.report(1030)->seconds->held, 15.0);
    // From here on time stands still for the report: the open hold ends at 1025, giving 5 + 5 =
    // 10, and the joined time is 25. The second call, at 1028, changes nothing.
    accumulator.noteStoppedMeasuring(1025);
    accumulator.noteStoppedMeasuring(1028);
    QCOMPARE(accumulator.report(1030)->seconds->held, 10.0);
    QCOMPARE(accumulator.report(1030)->seconds->joined, 25.0);
}

void TestQualityAccumulator::reconnections()
{
    QualityAccumulator accumulator = published();
    accumulator.noteReconnecting(1010);
    accumulator.noteReconnecting(1011); // same reconnection
    accumulator.noteReconnected(1013);
    accumulator.noteReconnecting(1020);
    accumulator.noteReconnected(1027);
    // No reconnection is open any more, so this must not lengthen the last one: 3 + 7 = 10 s in
    // all, with 7 the longest.
    accumulator.noteReconnected(1028);
    auto report = accumulator.report(1030);
    QCOMPARE(report->seconds->reconnecting, 10.0);
    QCOMPARE(report->seconds->reconnecting_max, 7.0);
    QCOMPARE(report->reconnects, 2);
    // A reconnection counts from its start, even if it never ends. Up to the report it has lasted
    // 9 s, which makes 19 in all, a new longest and a count of 3.
    accumulator.noteReconnecting(1030);
    report = accumulator.report(1039);
    QCOMPARE(report->seconds->reconnecting, 19.0);
    QCOMPARE(report->seconds->reconnecting_max, 9.0);
    QCOMPARE(report->reconnects, 3);
}

void TestQualityAccumulator::transportAndCodecs()
{
    QualityAccumulator accumulator = published();
    InboundSample first = inbound({1000});
    // Three received samples with three pair ids make two changes; the pair of the sent sample
    // adds none. Relay stays true once a pair was relayed, although the last one is not.
    first.pair = pair(u"P1"_qs, u"udp"_qs);
    first.pair->currentRoundTripTime = 0.040;
    first.codec = u"AUDIO/Opus"_qs;
    InboundSample second = inbound({1001});
    second.pair = pair(u"P2"_qs, u"UDP"_qs, true, u"tls"_qs);
    // Each round trip is rounded before averaging: 60.5 becomes 61, and (40 + 61) / 2 = 50.5 is
    // reported as 51. Averaging the raw values would give 50.25 and so 50. The third pair has no
    // round trip and does not count.
    second.pair->currentRoundTripTime = 0.0605;
    InboundSample third = inbound({1002});
    third.pair = pair(u"P3"_qs, u"UDP"_qs);
    for (const auto &sample : {first, second, third})
        accumulator.addInbound(sample);
    OutboundSample sent;
    sent.codec = u"PCMU"_qs;
    sent.pair = pair(u"Q1"_qs, u"tcp"_qs);
    accumulator.addOutbound(sent);

    const auto report = accumulator.report(1003);
    QCOMPARE(report->transport,
             (CallQuality::Transport{
                 .uplink = u"tcp"_qs, .relay = true, .pair_changes = 2, .rtt_ms_mean = 51, .rtt_ms_max = 61}));
    // The codec loses its "AUDIO/" prefix and is written in lower case. The later samples name no
    // codec and do not erase it.
    QCOMPARE(report->in->codec, u"opus"_qs);
    QCOMPARE(report->out->codec, u"pcmu"_qs);
}

void TestQualityAccumulator::sentAudio()
{
    QualityAccumulator accumulator = published();
    OutboundSample sample;
    sample.id = u"O"_qs;
    sample.stats = {.packetsSent = 100, .bytesSent = 8000};
    sample.remote = OutboundSample::Remote{.packetsLost = 2, .jitter = 0.010, .roundTripTime = 0.050};
    accumulator.addOutbound(sample);
    sample.stats = {.packetsSent = 250, .bytesSent = 20000};
    // This remote report has no round trip, so mean and maximum both stay at the single 50 ms.
    // Jitter averages 10 and 21 to 15.5, reported as 16. Packets, bytes and losses are the latest
    // cumulative values, not sums.
    sample.remote = OutboundSample::Remote{.packetsLost = 6, .jitter = 0.021};
    accumulator.addOutbound(sample);
    QCOMPARE(accumulator.report(1010)->out,
             (CallQuality::Outbound{.packets = 250,
                                    .bytes = 20000,
                                    .lost = 6,
                                    .jitter_ms_mean = 16,
                                    .jitter_ms_max = 21,
                                    .rtt_ms_mean = 50,
                                    .rtt_ms_max = 50}));

    // Energy is passed on as it is, while the duration of 4.04 s is rounded to 4.0.
    sample.source = OutboundSample::Source{.totalAudioEnergy = 1.25, .totalSamplesDuration = 4.04};
    accumulator.addOutbound(sample);
    const auto out = *accumulator.report(1010)->out;
    QCOMPARE(out.energy, 1.25);
    QCOMPARE(out.duration_s, 4.0);
}

OSTRANE_TEST_MAIN(TestQualityAccumulator)
#include "tst_QualityAccumulator.moc"
