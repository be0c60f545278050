/*
 * Holds one statistics report as a flat list of JSON entries and answers lookups in it. `fromJson`
 * builds the list, and the finders go through `first`, so the earliest match in report order wins.
 * `text` and `number` take one field from an entry and give nothing when it is missing or of
 * another type, so callers need not check the JSON themselves.
 */
#include "calling/telemetry/StatsReport.h"

#include <QJsonArray>

namespace ostrane {

StatsReport::StatsReport(QList<QJsonObject> entries)
    : m_entries(std::move(entries))
{
}

StatsReport StatsReport::fromJson(const QJsonValue &value)
{
    QList<QJsonObject> entries;
    // A value that is not an array converts to an empty one, which gives a report without entries.
    const QJsonArray array = value.toArray();
    for (const auto &item : array) {
        if (item.isObject())
            entries.append(item.toObject());
    }
    return StatsReport(std::move(entries));
}

std::optional<QJsonObject> StatsReport::first(const QString &type,
                                              const std::function<bool(const QJsonObject &)> &accept) const
{
    for (const QJsonObject &entry : m_entries) {
        // The type is tested first, so `accept` sees entries of that type only; an empty `accept`
        // takes the first of them.
        if (text(entry, QStringLiteral("type")) == type && (!accept || accept(entry)))
            return entry;
    }
    return std::nullopt;
}

std::optional<QJsonObject> StatsReport::firstAudio(const QString &type) const
{
    return first(type, [](const QJsonObject &entry) { return text(entry, QStringLiteral("kind")) == u"audio"_qs; });
}

std::optional<QJsonObject> StatsReport::withId(const QString &type, const QString &id) const
{
    return first(type, [&id](const QJsonObject &entry) { return text(entry, QStringLiteral("id")) == id; });
}

std::optional<QString> StatsReport::codecType(const std::optional<QString> &codecId) const
{
    if (!codecId)
        return std::nullopt;
    const auto codec = withId(QStringLiteral("codec"), *codecId);
    return codec ? text(*codec, QStringLiteral("mimeType")) : std::nullopt;
}

std::optional<double> StatsReport::number(const QJsonObject &entry, const QString &key)
{
    const QJsonValue value = entry.value(key);
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

std::optional<QString> StatsReport::text(const QJsonObject &entry, const QString &key)
{
    const QJsonValue value = entry.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

double StatsReport::seconds(const QJsonObject &entry)
{
    // Microseconds become seconds: 2500000 gives 2.5. A missing timestamp gives 0.
    return number(entry, QStringLiteral("timestamp")).value_or(0) / 1'000'000;
}

} // namespace ostrane
