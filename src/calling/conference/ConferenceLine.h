#pragma once

#include "calling/conference/CompanyRoom.h"
#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// The user's own conference line (GET me/conference).
struct ConferenceLine {
    struct BridgeNumber {
        QString id;
        QString number;
        bool operator==(const BridgeNumber &) const = default;
    };
    struct MenuKey {
        QString menu_id;
        QString menu_name;
        /// Absent when the menu leads to the conference when the caller presses nothing.
        std::optional<QString> key;
        bool operator==(const MenuKey &) const = default;
    };

    QString id;
    QString extension;
    QString participant_pin;
    QString host_pin;
    QList<BridgeNumber> bridge_numbers;
    QList<MenuKey> menu_keys;
    QString feature_code;
    QList<CompanyRoom> rooms;

    /// "Callers dial (415) 555-0123, then enter 800 and a PIN."
    QString dialInSentence(const BridgeNumber &bridge) const;
    /// "Main menu, key 5", or "Main menu, if nothing is pressed".
    static QString menuKeysSentence(const MenuKey &menuKey);

    bool operator==(const ConferenceLine &) const = default;
};
OSTRANE_JSON_RECORD(ConferenceLine::BridgeNumber, id, number)
OSTRANE_JSON_RECORD(ConferenceLine::MenuKey, menu_id, menu_name, key)
OSTRANE_JSON_RECORD(ConferenceLine, id, extension, participant_pin, host_pin, bridge_numbers, menu_keys, feature_code,
                    rooms)

} // namespace ostrane
