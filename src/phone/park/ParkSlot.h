#pragma once

#include "calling/parking/ParkedCall.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// One cell of the park pad: a park slot with the call parked in it, if any. Pure.
struct ParkSlot {
    /// The slot's number, 1 to 9, in decimal: the cell's key.
    QString id;
    int slot = 0;
    /// "701" …
    QString label;
    bool occupied = false;
    /// The parked caller's name or number ("No caller ID" without either); empty when free.
    QString caller;
    /// "Free", "Parked 1:05", or "Parked" when the parking time cannot be read.
    QString status;
    /// "Park in 701", or "701 · Ann · Parked 1:05".
    QString spoken;

    /// The call parked in that slot, if any.
    static std::optional<ParkedCall> occupant(const QList<ParkedCall> &parked, int slot);
    static ParkSlot make(int slot, const std::optional<ParkedCall> &occupant, const QDateTime &now);
    /// The pad's cells for slots 1 to `slots`, in order.
    static QList<ParkSlot> all(int slots, const QList<ParkedCall> &parked, const QDateTime &now);
    /// The pad's columns: 3 from 5 slots on, else 2.
    static int columns(int slots) { return slots >= 5 ? 3 : 2; }
    /// The slot that a key typed on the pad parks in: a digit 1 to 9 naming a free slot of
    /// the pad; none for anything else.
    static std::optional<int> typed(const QString &text, int slots, const QList<ParkedCall> &parked);

    bool operator==(const ParkSlot &) const = default;
};

} // namespace ostrane
