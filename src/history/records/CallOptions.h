#pragma once

#include "foundation/json/FieldHash.h"
#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <optional>

namespace ostrane {

/// What the call-history filters can offer (`call-history/options`).
struct CallOptions {
    /// An extension the history can be filtered by.
    struct Line {
        QString number;
        QString name;
        bool operator==(const Line &) const = default;
    };

    /// One of the account's phone numbers.
    struct Number {
        QString number;
        std::optional<QString> friendly_name;
        bool operator==(const Number &) const = default;
    };

    /// The account's time zone (a region/city identifier).
    QString timezone;
    QList<Line> extensions;
    std::optional<QList<Number>> numbers;
    /// The signed-in user's own extension numbers.
    std::optional<QList<QString>> own_extensions;
    bool operator==(const CallOptions &) const = default;

    /// The first of `lines` whose number is exactly `number`; null when none is.
    static const Line *lineWithNumber(const QList<Line> &lines, const QString &number)
    {
        const auto found =
            std::find_if(lines.cbegin(), lines.cend(), [&](const Line &line) { return line.number == number; });
        return found == lines.cend() ? nullptr : &*found;
    }
};
OSTRANE_JSON_RECORD(CallOptions::Line, number, name)
OSTRANE_JSON_RECORD(CallOptions::Number, number, friendly_name)
OSTRANE_JSON_RECORD(CallOptions, timezone, extensions, numbers, own_extensions)

/// The account's time zone, in which every view words the time of a call: the options'
/// `timezone` when it names a zone, else this computer's (no options, or an identifier the
/// platform does not know).
inline QTimeZone accountZone(const std::optional<CallOptions> &options)
{
    if (options) {
        const QTimeZone named(options->timezone.toUtf8());
        if (named.isValid())
            return named;
    }
    return QTimeZone::systemTimeZone();
}

inline size_t qHash(const CallOptions::Line &line, size_t seed = 0)
{
    return json::hashFields(line, seed);
}

inline size_t qHash(const CallOptions::Number &number, size_t seed = 0)
{
    return json::hashFields(number, seed);
}

} // namespace ostrane
