#pragma once

#include "calling/model/CallList.h"

#include <QDateTime>

namespace ostrane::test {

/// The list with one more active call of this computer: added, created, connected and answered
/// now.
inline QList<CallEntry> withActiveCall(QList<CallEntry> calls, const QString &id, const QString &name,
                                       std::optional<QString> consultFor = std::nullopt)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    calls = CallList::reduce(
        calls, CallList::Add{id, QStringLiteral("+15550101"), false, CallParty{name, {}, {}}, std::move(consultFor)},
        now);
    for (const CallEvent &event : {CallEvent::created(id), CallEvent::connected(id), CallEvent::answered(id, now)})
        calls = CallList::reduce(calls, CallList::Event{event}, now);
    return calls;
}

} // namespace ostrane::test
