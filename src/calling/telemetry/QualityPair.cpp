/*
 * Finds the network path in use by following ids between the entries of one statistics report:
 * transport to candidate pair, then pair to local candidate. `selectedPair` settles on the pair,
 * and `read` fills the result from it. Without a pair there is no result; without its local
 * candidate the id and round-trip time are still delivered, and relay stays false.
 */
#include "calling/telemetry/QualityPair.h"

#include "calling/telemetry/StatsReport.h"

namespace ostrane {

namespace {

std::optional<QJsonObject> selectedPair(const StatsReport &report)
{
    const QString pairType = QStringLiteral("candidate-pair");
    if (const auto transport = report.first(QStringLiteral("transport"), [](const QJsonObject &entry) {
            return StatsReport::text(entry, QStringLiteral("selectedCandidatePairId")).has_value();
        })) {
        if (const auto id = StatsReport::text(*transport, QStringLiteral("selectedCandidatePairId"))) {
            // An id that matches no pair in the report isn't final; the search below still runs.
            if (auto pair = report.withId(pairType, *id))
                return pair;
        }
    }
    return report.first(pairType, [](const QJsonObject &entry) {
        return entry.value(QStringLiteral("nominated")).toBool()
            && StatsReport::text(entry, QStringLiteral("state")) == QStringLiteral("succeeded");
    });
}

std::optional<QString> relayProtocolOf(const QJsonObject &candidate)
{
    auto protocol = StatsReport::text(candidate, QStringLiteral("relayProtocol"));
    // A missing value equals none of the three, so it ends as nothing too.
    if (protocol == QStringLiteral("udp") || protocol == QStringLiteral("tcp") || protocol == QStringLiteral("tls"))
        return protocol;
    return std::nullopt;
}

} // namespace

std::optional<QualityPair> QualityPair::read(const StatsReport &report)
{
    const auto entry = selectedPair(report);
    if (!entry)
        return std::nullopt;
    QualityPair pair;
    pair.id = StatsReport::text(*entry, QStringLiteral("id")).value_or(QString());
    pair.currentRoundTripTime = StatsReport::number(*entry, QStringLiteral("currentRoundTripTime"));

    // A report may list several local candidates: the pair's own is the one it names.
    const auto localId = StatsReport::text(*entry, QStringLiteral("localCandidateId"));
    const auto local = localId ? report.withId(QStringLiteral("local-candidate"), *localId) : std::nullopt;
    if (local) {
        pair.protocol = StatsReport::text(*local, QStringLiteral("protocol"));
        pair.relayProtocol = relayProtocolOf(*local);
        // Either sign suffices. The raw text is tested, not the filtered `relayProtocol`, so an
        // unlisted protocol such as "dtls" still sets relay while that field stays empty.
        pair.relay = StatsReport::text(*local, QStringLiteral("candidateType")) == QStringLiteral("relay")
            || StatsReport::text(*local, QStringLiteral("relayProtocol")).has_value();
    }
    return pair;
}

} // namespace ostrane
