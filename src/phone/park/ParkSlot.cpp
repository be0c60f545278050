/*
 * Turns a list of parked calls into the cells of a numbered pad and checks digits typed on it. The
 * functions here are static and keep no state: all calls occupant and make for each slot, while
 * typed uses the same occupant look-up, so a slot shown as taken also refuses its digit.
 */
#include "phone/park/ParkSlot.h"

#include "calling/words/CallBarWords.h"
#include "foundation/dates/QuorvelDate.h"

namespace ostrane {

// Takes the first call in list order when two name the same slot.
std::optional<ParkedCall> ParkSlot::occupant(const QList<ParkedCall> &parked, int slot)
{
    for (const ParkedCall &call : parked) {
        if (call.slot == slot)
            return call;
    }
    return std::nullopt;
}

ParkSlot ParkSlot::make(int slot, const std::optional<ParkedCall> &occupant, const QDateTime &now)
{
    ParkSlot cell;
    cell.id = QString::number(slot);
    cell.slot = slot;
    // Slot 1 becomes "701" and slot 9 "709".
    cell.label = QStringLiteral("70") + QString::number(slot);
    if (!occupant) {
        cell.status = QStringLiteral("Free");
        cell.spoken = QStringLiteral("Park in ") + cell.label;
        return cell;
    }
    cell.occupied = true;
    cell.caller = ParkedCall::Caller::party(occupant->caller.name, occupant->caller.number).name;
    cell.status = QStringLiteral("Parked");
    if (occupant->since) {
        // An unreadable time leaves plain "Parked". A call parked 65000 ms before now passes 65.0
        // seconds on.
        if (const auto since = QuorvelDate::parse(*occupant->since))
            cell.status += u' ' + CallBarWords::elapsed(double(since->msecsTo(now)) / 1000.0);
    }
    cell.spoken = cell.label + QStringLiteral(" · ") + cell.caller + QStringLiteral(" · ") + cell.status;
    return cell;
}

QList<ParkSlot> ParkSlot::all(int slots, const QList<ParkedCall> &parked, const QDateTime &now)
{
    QList<ParkSlot> cells;
    for (int slot = 1; slot <= slots; ++slot)
        cells.append(make(slot, occupant(parked, slot), now));
    return cells;
}

std::optional<int> ParkSlot::typed(const QString &text, int slots, const QList<ParkedCall> &parked)
{
    if (text.size() != 1 || text.at(0) < u'1' || text.at(0) > u'9')
        return std::nullopt;
    const int slot = text.at(0).digitValue();
    // With 5 slots, "6" gives none, and so does "2" while slot 2 holds a call.
    if (slot > slots || occupant(parked, slot))
        return std::nullopt;
    return slot;
}

} // namespace ostrane
