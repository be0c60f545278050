#pragma once

#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// How many calls match a query, one count per tab (`call-history/counts`, whose `data` may be
/// null). `callbacks` and `screened` may be absent.
struct CallCounts {
    struct Day {
        QString date;
        qint64 all = 0;
        qint64 missed = 0;
        qint64 voicemail = 0;
        qint64 recorded = 0;
        qint64 transcribed = 0;
        std::optional<qint64> callbacks;
        std::optional<qint64> screened;
        qint64 talk_seconds = 0;
        bool operator==(const Day &) const = default;
    };

    qint64 all = 0;
    qint64 missed = 0;
    qint64 voicemail = 0;
    qint64 recorded = 0;
    qint64 transcribed = 0;
    std::optional<qint64> callbacks;
    std::optional<qint64> screened;
    /// Seconds talked in all matching calls.
    qint64 talk_seconds = 0;
    std::optional<QList<Day>> by_day;
    bool operator==(const CallCounts &) const = default;
};
OSTRANE_JSON_RECORD(CallCounts::Day, date, all, missed, voicemail, recorded, transcribed, callbacks, screened,
                    talk_seconds)
OSTRANE_JSON_RECORD(CallCounts, all, missed, voicemail, recorded, transcribed, callbacks, screened, talk_seconds,
                    by_day)

} // namespace ostrane
