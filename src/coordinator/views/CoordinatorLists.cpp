/*
 * Builds the models through which calls, offers and lines are read by role name. Each function
 * allocates a FieldRowsModel from a table of pairs, a role name and a small function that turns
 * one entry into a QVariant, and passes the parent along. Nothing is filled in here: an entry
 * reaches the table's functions later, by const reference.
 */
#include "coordinator/views/CoordinatorLists.h"

#include "coordinator/CoordinatorViews.h"

namespace ostrane::CoordinatorLists {

FieldRowsModel<CallEntry> *calls(QObject *parent)
{
    using Call = const CallEntry &;
    // An absent number, detail or note reads as an empty string, so a reader of these roles can't
    // tell a missing text from an empty one.
    return new FieldRowsModel<CallEntry>(
        {
            {"callId", [](Call c) -> QVariant { return c.id; }},
            {"state", [](Call c) -> QVariant { return c.state.kindName(); }},
            {"incoming", [](Call c) -> QVariant { return c.state.incoming(); }},
            {"to", [](Call c) -> QVariant { return c.state.to().value_or(QString()); }},
            {"name", [](Call c) -> QVariant { return c.party.name; }},
            {"detail", [](Call c) -> QVariant { return c.party.detail.value_or(QString()); }},
            {"note", [](Call c) -> QVariant { return c.party.note.value_or(QString()); }},
            {"muted", [](Call c) -> QVariant { return c.muted; }},
            {"held", [](Call c) -> QVariant { return c.isHeld(); }},
        },
        parent);
}

FieldRowsModel<coordinator::Offer> *offers(QObject *parent)
{
    using Offer = const coordinator::Offer &;
    // The phase goes out as the text from CoordinatorViews::phaseName, not as an enum value.
    return new FieldRowsModel<coordinator::Offer>(
        {
            {"callId", [](Offer o) -> QVariant { return o.id; }},
            {"from", [](Offer o) -> QVariant { return o.from; }},
            {"name", [](Offer o) -> QVariant { return o.name.value_or(QString()); }},
            {"lineId", [](Offer o) -> QVariant { return o.lineId; }},
            {"phase", [](Offer o) -> QVariant { return CoordinatorViews::phaseName(o.phase); }},
        },
        parent);
}

FieldRowsModel<MobileCallingOptions::Line> *lines(QObject *parent)
{
    using Line = const MobileCallingOptions::Line &;
    // A line counts as ready unless its flag is present and false; with the flag absent, ready is
    // true even if a reason is given.
    return new FieldRowsModel<MobileCallingOptions::Line>(
        {
            {"lineId", [](Line l) -> QVariant { return l.id; }},
            {"number", [](Line l) -> QVariant { return l.number; }},
            {"displayName", [](Line l) -> QVariant { return l.display_name; }},
            {"label", [](Line l) -> QVariant { return l.label(); }},
            {"callerId", [](Line l) -> QVariant { return l.caller_id.value_or(QString()); }},
            {"ready", [](Line l) -> QVariant { return l.ready.value_or(true); }},
            {"reason", [](Line l) -> QVariant { return l.reason.value_or(QString()); }},
        },
        parent);
}

} // namespace ostrane::CoordinatorLists
