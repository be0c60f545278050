/*
 * Reads a stream's figures through one table that ties each statistics name to the struct member
 * holding it, so that read() needs no code per figure.
 */
#include "calling/telemetry/InboundStats.h"

#include "calling/telemetry/StatsReport.h"

namespace ostrane {

const std::array<std::pair<const char *, InboundStats::Member>, 15> &InboundStats::members()
{
    // The names must match the keys of the entry, or the member stays absent. A new row needs the
    // array size raised here and in the header; a size larger than the list would leave a row with
    // a null name.
    static const std::array<std::pair<const char *, Member>, 15> table{{
        {"packetsReceived", &InboundStats::packetsReceived},
        {"packetsLost", &InboundStats::packetsLost},
        {"packetsDiscarded", &InboundStats::packetsDiscarded},
        {"bytesReceived", &InboundStats::bytesReceived},
        {"jitter", &InboundStats::jitter},
        {"jitterBufferDelay", &InboundStats::jitterBufferDelay},
        {"jitterBufferEmittedCount", &InboundStats::jitterBufferEmittedCount},
        {"totalSamplesReceived", &InboundStats::totalSamplesReceived},
        {"concealedSamples", &InboundStats::concealedSamples},
        {"silentConcealedSamples", &InboundStats::silentConcealedSamples},
        {"concealmentEvents", &InboundStats::concealmentEvents},
        {"insertedSamplesForDeceleration", &InboundStats::insertedSamplesForDeceleration},
        {"removedSamplesForAcceleration", &InboundStats::removedSamplesForAcceleration},
        {"totalAudioEnergy", &InboundStats::totalAudioEnergy},
        {"totalSamplesDuration", &InboundStats::totalSamplesDuration},
    }};
    return table;
}

InboundStats InboundStats::read(const QJsonObject &entry)
{
    InboundStats stats;
    // The table holds pointers to members, so stats.*member writes the field that belongs to the
    // name.
    for (const auto &[name, member] : members())
        stats.*member = StatsReport::number(entry, QString::fromLatin1(name));
    return stats;
}

} // namespace ostrane
