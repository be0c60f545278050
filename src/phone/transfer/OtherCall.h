#pragma once

#include "calling/conference/ConferenceRoom.h"
#include "calling/model/CallEntry.h"

#include <QHash>
#include <QList>
#include <QString>

namespace ostrane {

/// One of the person's other calls as the transfer picker lists it, with what it offers
/// against the picker's call. Pure.
struct OtherCall {
    QString id;
    /// The caller, or the room's name ("Conference call" without one).
    QString title;
    /// "Connected", "On hold" or "Away".
    QString status;
    /// The other call is a conference room: its one button merges the picker's call into it.
    bool room = false;
    /// "Merge into Sales standup" or "Merge" for a room; empty when no merge is offered.
    QString mergeTitle;
    /// Join (connect the two other parties and leave both calls) is offered.
    bool joins = false;
    /// The last row of the card, which draws no divider under it.
    bool last = false;

    /// The calls other than `call` that are active with no hand-off under way, in list order.
    static QList<OtherCall> listFor(const CallEntry &call, const QList<CallEntry> &calls,
                                    const QHash<QString, QString> &rooms,
                                    const QHash<QString, ConferenceRoom> &roomViews);

    bool operator==(const OtherCall &) const = default;
};

} // namespace ostrane
