/*
 * Builds a call's audio report from statistics samples and session events. Each sample is first
 * checked for a stream restart, then feeds running totals that carry on across streams, lists of
 * jitter and round-trip readings and, for received audio, a chain of measuring windows. The note
 * methods time holds, reconnects and quality states as a start and a running sum. report() reads
 * all this without changing it and counts open spans up to the end, so it can be called more than
 * once; it gives nothing before notePublished().
 */
#include "calling/telemetry/QualityAccumulator.h"

#include "calling/telemetry/QualityRounding.h"

#include <algorithm>
#include <cmath>

namespace ostrane {

namespace {

// Least length at which a sample closes a window: with samples at 0, 2, 4 and 6 s, the one at 6
// closes the first window, which is then 6 s long.
constexpr double windowSeconds = 4.5;

std::optional<qint64> mean(const QList<qint64> &values)
{
    if (values.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (const qint64 value : values)
        sum += double(value);
    return quality::whole(sum / double(values.size()));
}

std::optional<qint64> maximum(const QList<qint64> &values)
{
    if (values.isEmpty())
        return std::nullopt;
    return *std::max_element(values.cbegin(), values.cend());
}

void appendMilliseconds(QList<qint64> &list, const std::optional<double> &seconds)
{
    // A missing reading is skipped, not taken as 0, which would pull the mean down.
    if (!seconds)
        return;
    if (const auto ms = quality::milliseconds(*seconds))
        list.append(*ms);
}

std::optional<qint64> wholeOf(const std::optional<double> &value)
{
    return value ? quality::whole(*value) : std::nullopt;
}

std::optional<double> tenthsOf(const std::optional<double> &value)
{
    return value ? std::optional(quality::tenths(*value)) : std::nullopt;
}

/// The codec's media type without "audio/", in lower case.
std::optional<QString> codecName(const std::optional<QString> &mimeType)
{
    if (!mimeType)
        return std::nullopt;
    QString name = mimeType->toLower();
    if (name.startsWith(u"audio/"))
        name.remove(0, 6);
    return name;
}

/// The pair's transport: the relay protocol when relayed, else its own; only udp, tcp or tls.
std::optional<QString> transportName(const std::optional<QualityPair> &pair)
{
    if (!pair)
        return std::nullopt;
    // A relayed pair without a relay protocol gives none; its own protocol does not step in.
    std::optional<QString> name = pair->relay ? pair->relayProtocol : pair->protocol;
    if (name == u"udp"_qs || name == u"tcp"_qs || name == u"tls"_qs)
        return name;
    return std::nullopt;
}

bool restarts(const std::optional<double> &previous, const std::optional<double> &current)
{
    // Cumulative counts grow within a stream, so a lower one, say 40 after 900, means that
    // counting began again. Equal or missing counts are no sign of it.
    return previous && current && *current < *previous;
}

/// A member's change over a window, when both samples carry it.
std::optional<double> delta(const InboundSample &open, const InboundSample &close, InboundStats::Member member)
{
    const auto &from = open.stats.*member;
    const auto &to = close.stats.*member;
    if (!from || !to)
        return std::nullopt;
    return *to - *from;
}

} // namespace

// ---- running totals ------------------------------------------------------------------------

void QualityAccumulator::Counter::add(std::optional<double> value, bool restart)
{
    if (!value || !std::isfinite(*value))
        return;
    // After a restart the whole value is new: readings of 100 and 150, then a restart at 20, total
    // 100 + 50 + 20 = 170. A drop without a restart adds 0, yet becomes the base of the next step.
    const double step = (restart || !prev) ? *value : *value - *prev;
    total = total.value_or(0) + std::max(step, 0.0);
    prev = value;
}

void QualityAccumulator::Loss::add(std::optional<double> value, bool restart)
{
    // A lost count can fall within a stream, so its latest value waits in open and joins the total
    // only at a restart. Readings of 5 and 3, then a restart at 2, sum to 3 + 2 = 5.
    if (restart && open) {
        total = total.value_or(0) + std::max(*open, 0.0);
        open.reset();
    }
    if (value && std::isfinite(*value))
        open = value;
}

std::optional<double> QualityAccumulator::Loss::sum() const
{
    // No loss figure at all gives none, which differs from a reported 0. A negative open count is
    // taken as 0.
    if (!total && !open)
        return std::nullopt;
    return total.value_or(0) + std::max(open.value_or(0), 0.0);
}

void QualityAccumulator::Connection::add(const std::optional<QualityPair> &pair)
{
    if (!pair)
        return;
    // The first pair is no change, and a sample without a pair keeps the last one: A, none, B, A
    // counts two.
    if (last && last->id != pair->id)
        ++pairChanges;
    last = pair;
    relay = relay || pair->relay;
}

const std::array<InboundStats::Member, 13> &QualityAccumulator::countedMembers()
{
    // The order fixes which of m_inCounters belongs to which member, since addInbound() and
    // counter() match the two by index. packetsLost and jitter are not here because m_inLoss and
    // m_jitters take them.
    static const std::array<InboundStats::Member, 13> members{
        &InboundStats::packetsReceived,
        &InboundStats::packetsDiscarded,
        &InboundStats::bytesReceived,
        &InboundStats::jitterBufferDelay,
        &InboundStats::jitterBufferEmittedCount,
        &InboundStats::totalSamplesReceived,
        &InboundStats::concealedSamples,
        &InboundStats::silentConcealedSamples,
        &InboundStats::concealmentEvents,
        &InboundStats::insertedSamplesForDeceleration,
        &InboundStats::removedSamplesForAcceleration,
        &InboundStats::totalAudioEnergy,
        &InboundStats::totalSamplesDuration,
    };
    return members;
}

const QualityAccumulator::Counter &QualityAccumulator::counter(InboundStats::Member member) const
{
    const auto &members = countedMembers();
    // The member must be in the list; any other would give index 13, one past its end.
    const auto index = std::find(members.cbegin(), members.cend(), member) - members.cbegin();
    return m_inCounters.at(std::size_t(index));
}

// ---- samples -------------------------------------------------------------------------------

void QualityAccumulator::addInbound(const InboundSample &sample)
{
    // The first sample, a new stream id or a falling packet count starts a stream. The test needs
    // the previous sample, so m_lastIn is replaced only at the end.
    const bool restart = !m_lastIn || sample.id != m_lastIn->second.id
        || restarts(m_lastIn->second.stats.packetsReceived, sample.stats.packetsReceived);
    const auto &members = countedMembers();
    for (std::size_t i = 0; i < members.size(); ++i)
        m_inCounters.at(i).add(sample.stats.*members.at(i), restart);
    m_inLoss.add(sample.stats.packetsLost, restart);
    if (sample.codec)
        m_inCodec = sample.codec;
    appendMilliseconds(m_jitters, sample.stats.jitter);
    if (sample.pair)
        appendMilliseconds(m_rtts, sample.pair->currentRoundTripTime);
    m_downlink.add(sample.pair);

    const Numbered numbered{++m_inCount, sample};
    if (restart) {
        // m_lastIn is still the old stream's last sample here, so that stream's unfinished window
        // is kept, even a short one, and no window spans two streams with unrelated counters.
        m_windows = closedWindows();
        m_opening = numbered;
    } else if (m_opening && sample.t - m_opening->second.t >= windowSeconds) {
        // The closing sample also opens the next window, so the windows of one stream follow each
        // other without gaps.
        m_windows.append({m_opening->second, sample});
        m_opening = numbered;
    }
    m_lastIn = numbered;
}

QList<QualityAccumulator::Window> QualityAccumulator::closedWindows() const
{
    QList<Window> windows = m_windows;
    // Adds the window still open, up to the latest sample. When that sample is also the opening
    // one, the window would have no length and is left out.
    if (m_opening && m_lastIn && m_opening->first != m_lastIn->first)
        windows.append({m_opening->second, m_lastIn->second});
    return windows;
}

void QualityAccumulator::addOutbound(const OutboundSample &sample)
{
    // Judged as for received audio, but by packets sent; a restart here also closes the far end's
    // loss count.
    const bool restart =
        !m_lastOut || sample.id != m_lastOut->id || restarts(m_lastOut->stats.packetsSent, sample.stats.packetsSent);
    m_outPackets.add(sample.stats.packetsSent, restart);
    m_outBytes.add(sample.stats.bytesSent, restart);
    // Missing source or far-end figures become empty records, whose absent values the totals and
    // lists skip.
    const OutboundSample::Source source = sample.source.value_or(OutboundSample::Source{});
    m_outEnergy.add(source.totalAudioEnergy, restart);
    m_outDuration.add(source.totalSamplesDuration, restart);
    m_sourceSeen = m_sourceSeen || sample.source.has_value();
    const OutboundSample::Remote remote = sample.remote.value_or(OutboundSample::Remote{});
    m_outLoss.add(remote.packetsLost, restart);
    appendMilliseconds(m_outJitters, remote.jitter);
    appendMilliseconds(m_outRtts, remote.roundTripTime);
    if (sample.codec)
        m_outCodec = sample.codec;
    m_uplink.add(sample.pair);
    m_lastOut = sample;
}

// ---- session events ------------------------------------------------------------------------

void QualityAccumulator::notePublished(double now)
{
    if (!m_publishedAt)
        m_publishedAt = now;
}

void QualityAccumulator::noteStoppedMeasuring(double now)
{
    // The first stop stands, and report() ends its open spans there.
    if (!m_disconnectedAt)
        m_disconnectedAt = now;
}

void QualityAccumulator::noteHeld(double now)
{
    // A repeated hold must not move the start, or the time already held would be lost.
    if (!m_holdAt)
        m_holdAt = now;
}

void QualityAccumulator::noteResumed(double now)
{
    if (!m_holdAt)
        return;
    m_held += now - *m_holdAt;
    m_holdAt.reset();
}

void QualityAccumulator::noteReconnecting(double now)
{
    if (m_reconnectAt)
        return;
    m_reconnectAt = now;
    ++m_reconnects;
}

void QualityAccumulator::noteReconnected(double now)
{
    if (!m_reconnectAt)
        return;
    const double span = now - *m_reconnectAt;
    m_reconnectSeconds += span;
    m_reconnectMax = std::max(span, m_reconnectMax);
    m_reconnectAt.reset();
}

void QualityAccumulator::noteConnectionQuality(std::optional<Level> level, double now)
{
    // An unknown level does not end the current state, whose time runs on.
    if (!level)
        return;
    // Must come before the new state is set, as it books the time since m_stateAt to the old
    // level. The same level again merely splits its span; the sum stays the same.
    closeQualityState(now);
    m_state = level;
    m_stateAt = now;
    m_stateSeen = true;
}

void QualityAccumulator::closeQualityState(double now)
{
    if (m_state)
        m_states[*m_state] += now - m_stateAt;
    m_state.reset();
}

// ---- the report ----------------------------------------------------------------------------

std::optional<CallQuality> QualityAccumulator::report(double now) const
{
    if (!m_publishedAt)
        return std::nullopt;
    const double end = m_disconnectedAt.value_or(now);
    const QList<Window> windows = closedWindows();

    CallQuality report;
    double sampled = 0;
    for (const Window &window : windows)
        sampled += window.close.t - window.open.t;
    // A reconnect still open adds to the sum and competes for the longest: with 4 s closed, the
    // longest 3, and 5 s open, the report shows 9 and 5.
    const double openReconnect = m_reconnectAt ? end - *m_reconnectAt : 0;
    report.seconds = CallQuality::Seconds{
        .joined = quality::tenths(end - *m_publishedAt),
        .sampled = quality::tenths(sampled),
        .held = quality::tenths(m_held + (m_holdAt ? end - *m_holdAt : 0)),
        .reconnecting = quality::tenths(m_reconnectSeconds + openReconnect),
        .reconnecting_max = quality::tenths(std::max(m_reconnectMax, openReconnect)),
    };
    report.reconnects = m_reconnects;

    report.quality_seconds = CallQuality::States{};
    // Until a level has been seen the record stays empty; after that, a level not reached reads 0.
    if (m_stateSeen) {
        // The open state's time goes into a copy, so that a later report does not count it twice.
        QMap<Level, double> states = m_states;
        if (m_state)
            states[*m_state] += end - m_stateAt;
        report.quality_seconds = CallQuality::States{
            .excellent = quality::tenths(states.value(Level::excellent)),
            .good = quality::tenths(states.value(Level::good)),
            .poor = quality::tenths(states.value(Level::poor)),
            .lost = quality::tenths(states.value(Level::lost)),
        };
    }
    report.transport = transport();
    report.out = outbound();
    report.worst = worstWindow(windows);
    report.in = inbound();
    return report;
}

CallQuality::Transport QualityAccumulator::transport() const
{
    // Round-trip times come from the received samples' pairs alone. relay is true once either
    // direction has been relayed, even if the last pair is not.
    return {
        .protocol = transportName(m_downlink.last),
        .uplink = transportName(m_uplink.last),
        .relay = m_downlink.relay || m_uplink.relay,
        .pair_changes = m_downlink.pairChanges + m_uplink.pairChanges,
        .rtt_ms_mean = mean(m_rtts),
        .rtt_ms_max = maximum(m_rtts),
    };
}

CallQuality::Inbound QualityAccumulator::inbound() const
{
    auto total = [this](InboundStats::Member member) { return counter(member).total; };
    std::optional<qint64> bufferMean;
    const auto delay = total(&InboundStats::jitterBufferDelay);
    const auto emitted = total(&InboundStats::jitterBufferEmittedCount);
    // Total delay over samples put out gives the mean wait: 48000 s over 960000 samples are 50 ms.
    // With none put out the mean is left out, which also avoids a division by 0.
    if (delay && emitted && *emitted > 0)
        bufferMean = quality::whole(1000 * *delay / *emitted);
    return {
        .codec = codecName(m_inCodec),
        .packets = wholeOf(total(&InboundStats::packetsReceived)),
        .lost = wholeOf(m_inLoss.sum()),
        .discarded = wholeOf(total(&InboundStats::packetsDiscarded)),
        .bytes = wholeOf(total(&InboundStats::bytesReceived)),
        .jitter_ms_mean = mean(m_jitters),
        .jitter_ms_max = maximum(m_jitters),
        .jitter_buffer_ms_mean = bufferMean,
        .samples = wholeOf(total(&InboundStats::totalSamplesReceived)),
        .concealed = wholeOf(total(&InboundStats::concealedSamples)),
        .silent_concealed = wholeOf(total(&InboundStats::silentConcealedSamples)),
        .concealment_events = wholeOf(total(&InboundStats::concealmentEvents)),
        .inserted = wholeOf(total(&InboundStats::insertedSamplesForDeceleration)),
        .removed = wholeOf(total(&InboundStats::removedSamplesForAcceleration)),
        .energy = total(&InboundStats::totalAudioEnergy),
        .duration_s = tenthsOf(total(&InboundStats::totalSamplesDuration)),
    };
}

CallQuality::Outbound QualityAccumulator::outbound() const
{
    // The round-trip times here are those the far end reported, unlike the pair's own in
    // transport().
    return {
        .codec = codecName(m_outCodec),
        .packets = wholeOf(m_outPackets.total),
        .bytes = wholeOf(m_outBytes.total),
        .lost = wholeOf(m_outLoss.sum()),
        .jitter_ms_mean = mean(m_outJitters),
        .jitter_ms_max = maximum(m_outJitters),
        .rtt_ms_mean = mean(m_outRtts),
        .rtt_ms_max = maximum(m_outRtts),
        .energy = m_sourceSeen ? m_outEnergy.total : std::nullopt,
        .duration_s = m_sourceSeen ? tenthsOf(m_outDuration.total) : std::nullopt,
    };
}

// Ranks windows by the concealed share of their samples, then by packet loss; on a full tie the
// earlier window stays.
std::optional<CallQuality::Worst> QualityAccumulator::worstWindow(const QList<Window> &windows) const
{
    struct Candidate {
        const Window *window;
        double concealment;
        std::optional<double> loss;
    };
    std::optional<Candidate> worst;
    for (const Window &window : windows) {
        const auto samples = delta(window.open, window.close, &InboundStats::totalSamplesReceived);
        const auto concealed = delta(window.open, window.close, &InboundStats::concealedSamples);
        if (!samples || !concealed || *samples <= 0)
            continue;
        const double concealment = *concealed / *samples;
        std::optional<double> loss;
        const auto lostDelta = delta(window.open, window.close, &InboundStats::packetsLost);
        const auto receivedDelta = delta(window.open, window.close, &InboundStats::packetsReceived);
        if (lostDelta && receivedDelta) {
            // The loss count may fall over a window, which is taken as no loss. With 5 lost and 95
            // received, 100 were expected and the loss is 0.05.
            const double lost = std::max(*lostDelta, 0.0);
            const double expected = lost + *receivedDelta;
            if (expected > 0)
                loss = lost / expected;
        }
        // A window with neither concealment nor loss is no candidate, so a call made up of such
        // windows reports no worst one.
        if (concealment <= 0 && loss.value_or(0) <= 0)
            continue;
        const Candidate candidate{&window, concealment, loss};
        if (!worst || candidate.concealment > worst->concealment
            || (candidate.concealment == worst->concealment && candidate.loss.value_or(0) > worst->loss.value_or(0)))
            worst = candidate;
    }
    if (!worst)
        return std::nullopt;

    const Window &window = *worst->window;
    const double samples = *delta(window.open, window.close, &InboundStats::totalSamplesReceived);
    const double concealed = *delta(window.open, window.close, &InboundStats::concealedSamples);
    // Without a silent count all concealment is taken as audible. Of 240000 samples, 12000
    // concealed with 2400 of them silent give a concealed_pct of 5 and an audible_pct of 4.
    const double silent = delta(window.open, window.close, &InboundStats::silentConcealedSamples).value_or(0);
    const double audible = std::max(concealed - silent, 0.0);
    const auto &pair = window.close.pair;
    // Jitter and round-trip time are the closing sample's, not means over the window. at_s relies
    // on m_publishedAt being set, which report() checks before it calls this.
    return CallQuality::Worst{
        .at_s = quality::tenths(window.open.t - *m_publishedAt),
        .span_s = quality::tenths(window.close.t - window.open.t),
        .concealed_pct = quality::tenths(worst->concealment * 100),
        .audible_pct = quality::tenths(audible * 100 / samples),
        .loss_pct = worst->loss ? std::optional(quality::tenths(*worst->loss * 100)) : std::nullopt,
        .jitter_ms = window.close.stats.jitter ? quality::milliseconds(*window.close.stats.jitter) : std::nullopt,
        .rtt_ms =
            pair && pair->currentRoundTripTime ? quality::milliseconds(*pair->currentRoundTripTime) : std::nullopt,
    };
}

} // namespace ostrane
