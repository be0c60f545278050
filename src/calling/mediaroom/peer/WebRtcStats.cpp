/*
 * Turns webrtcbin's flat map of statistics entries into the report for one audio track.
 * trackReport finds the RTP stream of the wanted direction and then follows the ids that entries
 * hold of one another: stream to codec and transport, transport to selected candidate pair, pair
 * to local candidate. Small copy helpers rename members on the way and leave out what the raw
 * entry lacks, so a reader of the report can tell a missing figure from a zero. No state is kept
 * between calls; the caller supplies both the raw map and the time of the reading.
 */
#include "calling/mediaroom/peer/WebRtcStats.h"

#include <QJsonObject>

#include <optional>
#include <utility>

namespace ostrane {

namespace {

/// Opus, the only codec we negotiate, counts its RTP time at 48 kHz.
constexpr double opusClockRate = 48000;

using Renames = std::initializer_list<std::pair<const char *, const char *>>;

// Accepts just these numeric types. Text, booleans and the invalid variant that a lookup of a
// missing key returns all give nullopt, though QVariant itself could convert some of them to a
// misleading 0 or 1.
std::optional<double> numberOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

// Gives an empty string both for a missing member and for one of another type, so callers need a
// single check.
QString statText(const QVariantMap &entry, const char *key)
{
    const QVariant value = entry.value(QLatin1StringView(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

/// The members every entry has: its id and type, and the time of this reading.
QJsonObject entryStart(const QVariantMap &entry, const QString &type, qint64 timestampUs)
{
    // The time stays in microseconds. A double holds whole numbers exactly up to 2^53, about
    // 9.0e15, while present wall-clock times are near 1.7e15.
    return {{u"id"_qs, statText(entry, "id")}, {u"type"_qs, type}, {u"timestamp"_qs, double(timestampUs)}};
}

// A member that is missing or not a number gets no key at all in the target. inboundEntry and
// remoteInboundEntries depend on that: they test for the key to decide whether a fallback is
// needed.
void copyNumbers(QJsonObject &to, const QVariantMap &from, Renames renames)
{
    for (const auto &[name, standardName] : renames) {
        if (const auto number = numberOf(from.value(QLatin1StringView(name))))
            to.insert(QLatin1StringView(standardName), *number);
    }
}

void copyTexts(QJsonObject &to, const QVariantMap &from, Renames renames)
{
    for (const auto &[name, standardName] : renames) {
        const QString text = statText(from, name);
        if (!text.isEmpty())
            to.insert(QLatin1StringView(standardName), text);
    }
}

// Walks the entries in the order of their ids, as a QVariantMap is sorted by key; with ssrc 0 the
// first audio stream in that order wins. Comparing as double loses nothing, since a double holds
// any 32-bit number exactly, and an entry without an ssrc equals no wanted one.
QVariantMap findStream(const QVariantMap &raw, const QString &type, quint32 ssrc)
{
    for (const QVariant &value : raw) {
        QVariantMap entry = value.toMap();
        if (statText(entry, "type") == type && statText(entry, "kind") == u"audio"_qs
            && (ssrc == 0 || numberOf(entry.value(u"ssrc"_qs)) == double(ssrc)))
            return entry;
    }
    return {};
}

QJsonObject rtpEntry(const QVariantMap &stream, const QString &type, qint64 timestampUs)
{
    QJsonObject entry = entryStart(stream, type, timestampUs);
    copyTexts(entry, stream, {{"kind", "kind"}, {"codec-id", "codecId"}, {"transport-id", "transportId"}});
    copyNumbers(entry, stream, {{"ssrc", "ssrc"}});
    return entry;
}

QJsonObject inboundEntry(const QVariantMap &stream, qint64 timestampUs)
{
    QJsonObject entry = rtpEntry(stream, u"inbound-rtp"_qs, timestampUs);
    copyNumbers(entry, stream,
                {{"packets-received", "packetsReceived"},
                 {"bytes-received", "bytesReceived"},
                 {"packets-lost", "packetsLost"},
                 {"packets-discarded", "packetsDiscarded"},
                 {"jitter", "jitter"},
                 // Counted at the decoder, not by webrtcbin.
                 {"decoded-samples", "totalSamplesReceived"},
                 {"concealed-samples", "concealedSamples"},
                 {"concealment-events", "concealmentEvents"},
                 {"decoded-duration", "totalSamplesDuration"}});
    // webrtcbin keeps the loss of a received stream in its RTP session's figures only.
    if (!entry.contains(u"packetsLost"_qs))
        copyNumbers(entry, stream.value(u"gst-rtpsource-stats"_qs).toMap(), {{"packets-lost", "packetsLost"}});
    return entry;
}

/// The far end's receiver reports of a sent stream; their jitter comes in RTP clock units.
QList<QJsonObject> remoteInboundEntries(const QVariantMap &raw, const QString &streamId, double clockRate,
                                        qint64 timestampUs)
{
    QList<QJsonObject> entries;
    for (const QVariant &value : raw) {
        const QVariantMap remote = value.toMap();
        // A report belongs to the sent stream when its local-id is that stream's id; reports on
        // other streams of the same connection are passed over.
        if (statText(remote, "type") != u"remote-inbound-rtp"_qs || statText(remote, "local-id") != streamId)
            continue;
        QJsonObject entry = rtpEntry(remote, u"remote-inbound-rtp"_qs, timestampUs);
        copyTexts(entry, remote, {{"local-id", "localId"}});
        copyNumbers(entry, remote,
                    {{"packets-lost", "packetsLost"}, {"round-trip-time", "roundTripTime"}, {"jitter", "jitter"}});
        // A jitter that the entry carries itself is kept. Otherwise the figure in clock units is
        // divided by the clock rate to get seconds: 960 units at 48000 Hz become 0.02.
        const auto rbJitter = numberOf(remote.value(u"gst-rtpsource-stats"_qs).toMap().value(u"rb-jitter"_qs));
        if (!entry.contains(u"jitter"_qs) && rbJitter)
            entry.insert(u"jitter"_qs, *rbJitter / clockRate);
        entries.append(entry);
    }
    return entries;
}

} // namespace

StatsReport WebRtcStats::trackReport(const QVariantMap &raw, Direction direction, quint32 ssrc, qint64 timestampUs)
{
    const bool sending = direction == Direction::sending;
    const QVariantMap stream = findStream(raw, sending ? u"outbound-rtp"_qs : u"inbound-rtp"_qs, ssrc);
    // Without the track's own stream the report stays empty, even if the map holds a transport or
    // candidates.
    if (stream.isEmpty())
        return {};
    QList<QJsonObject> entries;

    // An id that the map does not hold yields an empty codec map here. The clock rate then falls
    // back to 48000 and the report gets no codec entry, but the RTP entries are still made.
    const QVariantMap codec = raw.value(statText(stream, "codec-id")).toMap();
    const double clockRate = numberOf(codec.value(u"clock-rate"_qs)).value_or(opusClockRate);
    if (sending) {
        QJsonObject outbound = rtpEntry(stream, u"outbound-rtp"_qs, timestampUs);
        copyNumbers(outbound, stream, {{"packets-sent", "packetsSent"}, {"bytes-sent", "bytesSent"}});
        entries.append(outbound);
        entries.append(remoteInboundEntries(raw, statText(stream, "id"), clockRate, timestampUs));
    } else {
        entries.append(inboundEntry(stream, timestampUs));
    }

    if (!codec.isEmpty()) {
        QJsonObject entry = entryStart(codec, u"codec"_qs, timestampUs);
        copyTexts(entry, codec, {{"mime-type", "mimeType"}});
        copyNumbers(entry, codec,
                    {{"clock-rate", "clockRate"}, {"payload-type", "payloadType"}, {"channels", "channels"}});
        // A receiving codec entry comes without its type; what we receive is decoded as Opus.
        if (!entry.contains(u"mimeType"_qs))
            entry.insert(u"mimeType"_qs, u"audio/opus"_qs);
        entries.append(entry);
    }

    // From here each entry is reached through an id in the one before it. Where the chain breaks,
    // for instance before a candidate pair is selected, the report is returned with what was
    // gathered so far.
    const QVariantMap transport = raw.value(statText(stream, "transport-id")).toMap();
    if (transport.isEmpty())
        return StatsReport(std::move(entries));
    QJsonObject transportEntry = entryStart(transport, u"transport"_qs, timestampUs);
    copyTexts(transportEntry, transport, {{"selected-candidate-pair-id", "selectedCandidatePairId"}});
    entries.append(transportEntry);

    const QVariantMap pair = raw.value(statText(transport, "selected-candidate-pair-id")).toMap();
    if (pair.isEmpty())
        return StatsReport(std::move(entries));
    QJsonObject pairEntry = entryStart(pair, u"candidate-pair"_qs, timestampUs);
    copyTexts(
        pairEntry, pair,
        {{"local-candidate-id", "localCandidateId"}, {"remote-candidate-id", "remoteCandidateId"}, {"state", "state"}});
    copyNumbers(pairEntry, pair, {{"current-round-trip-time", "currentRoundTripTime"}});
    // A boolean, which numberOf turns away, so it is copied by hand; the check keeps an unreported
    // value from showing up as false.
    if (pair.contains(u"nominated"_qs))
        pairEntry.insert(u"nominated"_qs, pair.value(u"nominated"_qs).toBool());
    entries.append(pairEntry);

    // webrtcbin 1.22 files the pair's own candidate under "remote-candidate": the pair's
    // local-candidate-id names the right one whatever its type says.
    const QVariantMap local = raw.value(statText(pair, "local-candidate-id")).toMap();
    if (!local.isEmpty()) {
        // The type is written as a constant instead of taken from the raw entry, so readers find
        // the candidate under the standard's name.
        QJsonObject entry = entryStart(local, u"local-candidate"_qs, timestampUs);
        copyTexts(entry, local,
                  {{"protocol", "protocol"}, {"candidate-type", "candidateType"}, {"relay-protocol", "relayProtocol"}});
        entries.append(entry);
    }
    return StatsReport(std::move(entries));
}

} // namespace ostrane
