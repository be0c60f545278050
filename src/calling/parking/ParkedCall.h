#pragma once

#include "calling/model/CallParty.h"
#include "foundation/json/JsonCodec.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrane {

/// A call waiting in one of the account's nine park slots (GET parked-calls); identified by
/// `slot`. Compared field by field.
struct ParkedCall {
    /// Who the parked call is with.
    struct Caller {
        std::optional<QString> name;
        std::optional<QString> number;

        /// How a parked caller is shown: the party of the number and name when there is a
        /// number, else the name alone, else "No caller ID".
        static CallParty party(const std::optional<QString> &name, const std::optional<QString> &number);

        bool operator==(const Caller &) const = default;
    };

    /// The coworker who parked the call.
    struct Parker {
        QString extension;
        QString name;
        bool operator==(const Parker &) const = default;
    };

    /// 1 to 9.
    qint64 slot = 0;
    /// What picks the call up.
    QString number;
    Caller caller;
    std::optional<Parker> parked_by;
    /// Server timestamp of the parking.
    std::optional<QString> since;

    /// The row's line at `now`: "Slot " and the number, the time since parking (when `since`
    /// reads as a server time) and "parked by " and the parker's name, joined with " · ".
    QString lineText(const QDateTime &now) const;
    /// A park slot tile's status at `now`: "Free" without a call, "Parked " and the time since
    /// parking, or "Parked" when that time is unknown.
    static QString slotStatusText(const std::optional<ParkedCall> &call, const QDateTime &now);
    /// The notice of a call parked from this computer: "Parked in 70" and the slot, or
    /// "Parked" without one, then " · " and the caller's name.
    static QString toastText(const std::optional<qint64> &slot, const QString &name);

    bool operator==(const ParkedCall &) const = default;
};
OSTRANE_JSON_RECORD(ParkedCall::Caller, name, number)
OSTRANE_JSON_RECORD(ParkedCall::Parker, extension, name)
OSTRANE_JSON_RECORD(ParkedCall, slot, number, caller, parked_by, since)

/// The park slot a dial text names: 701 to 709, with or without one leading "*", gives 1 to 9;
/// the whole text is tested as it is (no trimming). None for anything else.
std::optional<int> parkSlotOfNumber(const QString &text);

} // namespace ostrane
