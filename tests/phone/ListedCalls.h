#pragma once

#include "calling/model/CallList.h"

#include <QDateTime>

namespace ostrane::test {

/// A call of this computer answered `talked` seconds before `now`; held `heldFor` seconds when
/// given.
inline CallEntry listedCall(QString id, QString name, const QDateTime &now, int talked, std::optional<int> heldFor = {})
{
    CallState::Active active;
    active.callId = id;
    active.to = QStringLiteral("+14805550123");
    active.incoming = true;
    active.answeredAt = now.addSecs(-talked);
    active.held = heldFor.has_value();
    CallEntry entry;
    entry.id = std::move(id);
    entry.state = active;
    entry.party.name = std::move(name);
    if (heldFor)
        entry.heldAt = now.addSecs(-*heldFor);
    return entry;
}

/// An outgoing call of this computer to `to` that is still connecting.
inline CallEntry dialingCall(QString id, QString name, const QDateTime &now, QString to)
{
    CallEntry entry = listedCall(id, std::move(name), now, 0);
    CallState::Dialing out;
    out.callId = std::move(id);
    out.to = std::move(to);
    entry.state = out;
    return entry;
}

} // namespace ostrane::test
