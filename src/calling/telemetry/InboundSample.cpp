/*
 * Cuts one reading of received audio from a statistics report: the first audio stream's entry
 * supplies time, id and figures, while codec and connection pair are looked up through the report
 * as a whole.
 */
#include "calling/telemetry/InboundSample.h"

#include "calling/telemetry/StatsReport.h"

namespace ostrane {

std::optional<InboundSample> InboundSample::read(const StatsReport &report)
{
    const auto entry = report.firstAudio(QStringLiteral("inbound-rtp"));
    if (!entry)
        return std::nullopt;
    InboundSample sample;
    sample.t = StatsReport::seconds(*entry);
    sample.id = StatsReport::text(*entry, QStringLiteral("id")).value_or(QString());
    sample.codec = report.codecType(StatsReport::text(*entry, QStringLiteral("codecId")));
    sample.stats = InboundStats::read(*entry);
    sample.pair = QualityPair::read(report);
    return sample;
}

} // namespace ostrane
