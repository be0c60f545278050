#pragma once

#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// What calling from this computer may do for the signed-in user (GET calling/options?kind=mac).
struct MobileCallingOptions {
    struct EmergencyLocation {
        QString label;
        QString address;
        bool operator==(const EmergencyLocation &) const = default;
    };

    /// One phone line the user may call from.
    struct Line {
        QString id;
        QString number;
        /// May be empty.
        QString display_name;
        std::optional<QString> caller_id;
        /// False when the line cannot be used from this computer yet; absent is not false.
        std::optional<bool> ready;
        std::optional<QString> reason;
        std::optional<EmergencyLocation> emergency_location;

        /// The text that names the line: "Front office · 101", "Sales", "Extension 101",
        /// "Phone line".
        QString label() const;

        bool operator==(const Line &) const = default;
    };

    bool available = false;
    bool incoming_available = false;
    std::optional<QString> reason;
    QList<Line> lines;
    std::optional<bool> eligible;
    std::optional<QString> reason_code;
    std::optional<QString> incoming_reason_code;
    std::optional<QString> incoming_reason;
    std::optional<bool> e911_acknowledged;
    std::optional<qint64> park_slots;

    bool operator==(const MobileCallingOptions &) const = default;
};
OSTRANE_JSON_RECORD(MobileCallingOptions::EmergencyLocation, label, address)
OSTRANE_JSON_RECORD(MobileCallingOptions::Line, id, number, display_name, caller_id, ready, reason, emergency_location)
OSTRANE_JSON_RECORD(MobileCallingOptions, available, incoming_available, reason, lines, eligible, reason_code,
                    incoming_reason_code, incoming_reason, e911_acknowledged, park_slots)

} // namespace ostrane
