/*
 * Builds the transfer picker's rows for the person's other calls in one pass, deciding for each
 * what it can offer from the state of both calls and from which of them are rooms.
 */
#include "phone/transfer/OtherCall.h"

namespace ostrane {

QList<OtherCall> OtherCall::listFor(const CallEntry &call, const QList<CallEntry> &calls,
                                    const QHash<QString, QString> &rooms,
                                    const QHash<QString, ConferenceRoom> &roomViews)
{
    QList<OtherCall> rows;
    for (const CallEntry &other : calls) {
        const auto *active = other.state.as<CallState::Active>();
        // Leaves out the picker's own call, calls that are not active and calls already being
        // handed off.
        if (other.id == call.id || !active || active->transfer)
            continue;
        OtherCall row;
        row.id = other.id;
        row.room = rooms.contains(other.id);
        const auto view = roomViews.constFind(other.id);
        // An empty room name counts as none, so the title falls back to "Conference call" and the
        // button to a plain "Merge".
        const std::optional<QString> roomName =
            view != roomViews.cend() && view->name && !view->name->isEmpty() ? view->name : std::nullopt;
        row.title = row.room ? roomName.value_or(QStringLiteral("Conference call")) : other.party.name;
        if (other.isHeld())
            row.status = row.room ? QStringLiteral("Away") : QStringLiteral("On hold");
        else
            row.status = QStringLiteral("Connected");
        // A call that joins a conference by its code merges with nothing.
        const bool mergeable = !call.state.isStar26Code() && !other.state.isStar26Code();
        if (row.room) {
            // With the picker's call on a code, a room is still listed but has no merge title.
            if (mergeable)
                row.mergeTitle = roomName ? QStringLiteral("Merge into ") + *roomName : QStringLiteral("Merge");
        } else if (!rooms.contains(call.id)) {
            // Reached only when neither call is a room. Join does not depend on mergeable, so a
            // held call to Ana gives "On hold" with both "Merge" and join, and only join when
            // either call is on a code. If the picker's call is itself a room, the row offers
            // neither.
            if (mergeable)
                row.mergeTitle = QStringLiteral("Merge");
            row.joins = true;
        }
        rows.append(row);
    }
    if (!rows.isEmpty())
        rows.last().last = true;
    return rows;
}

} // namespace ostrane
