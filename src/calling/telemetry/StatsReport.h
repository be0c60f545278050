#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ostrane {

/// One statistics report of an audio track as the media client delivers it: its entries in the
/// client's order, each an object with the members of the W3C statistics standard for WebRTC
/// ("type", "id", "timestamp", "kind", "packetsReceived", …). Counters are numbers; the
/// `timestamp` is microseconds since 1970. A report is only read, never kept.
class StatsReport
{
public:
    StatsReport() = default;
    explicit StatsReport(QList<QJsonObject> entries);
    /// A report written as a JSON list of entries (recorded reports); an empty report when the
    /// value is not a list, skipping items that are not objects.
    static StatsReport fromJson(const QJsonValue &value);

    const QList<QJsonObject> &entries() const { return m_entries; }

    /// The first entry of a type, in report order, that the filter accepts.
    std::optional<QJsonObject> first(const QString &type,
                                     const std::function<bool(const QJsonObject &)> &accept = {}) const;
    /// The first entry of a type whose `kind` is "audio".
    std::optional<QJsonObject> firstAudio(const QString &type) const;
    /// The first entry of a type with an id.
    std::optional<QJsonObject> withId(const QString &type, const QString &id) const;
    /// The MIME type of the codec entry with that id; nothing when the id is missing or unknown.
    std::optional<QString> codecType(const std::optional<QString> &codecId) const;

    /// A member as a number or a text; nothing when missing or of another type.
    static std::optional<double> number(const QJsonObject &entry, const QString &key);
    static std::optional<QString> text(const QJsonObject &entry, const QString &key);
    /// The entry's timestamp in seconds since 1970 (0 when it has none).
    static double seconds(const QJsonObject &entry);

private:
    QList<QJsonObject> m_entries;
};

} // namespace ostrane
