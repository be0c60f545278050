// Call control: the shared notes of a live call, read and added through the call's own client.

#include "coordinator/control/CallControl.h"

#include "calling/endpoint/CallRequestBodies.h"

namespace ostrane::coordinator {

QCoro::Task<QList<CallNote>> CallControl::loadNotes(QString callId)
{
    return fetchOnCall<QList<CallNote>>(std::move(callId), QStringLiteral("notes"), QStringLiteral("GET"));
}

QCoro::Task<CallNote> CallControl::addNote(QString callId, const QString &text)
{
    return fetchOnCall<CallNote>(std::move(callId), QStringLiteral("notes"), QStringLiteral("POST"),
                                 CallRequestBodies::note(text));
}

} // namespace ostrane::coordinator
