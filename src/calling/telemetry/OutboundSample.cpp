/*
 * Cuts one reading of sent audio from a statistics report. read() takes the stream's own entry
 * first, then asks farEndReport() for the entry with the far end's view of that stream. Without
 * one, the sample is still returned, with remote absent.
 */
#include "calling/telemetry/OutboundSample.h"

#include "calling/telemetry/StatsReport.h"

namespace ostrane {

namespace {

std::optional<QJsonObject> farEndReport(const StatsReport &report, const QJsonObject &outbound)
{
    const QString remoteType = QStringLiteral("remote-inbound-rtp");
    // The stream's own link is tried first; when it is missing or leads nowhere, the far end's
    // entries are searched for one that points back through localId.
    if (const auto remoteId = StatsReport::text(outbound, QStringLiteral("remoteId"))) {
        if (auto remote = report.withId(remoteType, *remoteId))
            return remote;
    }
    const auto id = StatsReport::text(outbound, QStringLiteral("id"));
    return report.first(remoteType, [&id](const QJsonObject &entry) {
        // The check on id is needed because two absent optionals compare equal: without it, a
        // stream with no id would match an entry with no localId.
        return id && StatsReport::text(entry, QStringLiteral("localId")) == id;
    });
}

} // namespace

std::optional<OutboundSample> OutboundSample::read(const StatsReport &report)
{
    const auto entry = report.firstAudio(QStringLiteral("outbound-rtp"));
    if (!entry)
        return std::nullopt;
    OutboundSample sample;
    sample.t = StatsReport::seconds(*entry);
    sample.id = StatsReport::text(*entry, QStringLiteral("id")).value_or(QString());
    sample.codec = report.codecType(StatsReport::text(*entry, QStringLiteral("codecId")));
    sample.stats = {.packetsSent = StatsReport::number(*entry, QStringLiteral("packetsSent")),
                    .bytesSent = StatsReport::number(*entry, QStringLiteral("bytesSent"))};
    if (const auto remote = farEndReport(report, *entry)) {
        sample.remote = Remote{.packetsLost = StatsReport::number(*remote, QStringLiteral("packetsLost")),
                               .jitter = StatsReport::number(*remote, QStringLiteral("jitter")),
                               .roundTripTime = StatsReport::number(*remote, QStringLiteral("roundTripTime"))};
    }
    sample.pair = QualityPair::read(report);
    return sample;
}

} // namespace ostrane
