// Call control: the shared notes of a live call, read and added through the call's own client.

#include "coordinator/control/CallControl.h"

#include "calling/endpoint/CallRequestBodies.h"
#include "foundation/core/Errors.h"

namespace ostrane::coordinator {

QCoro::Task<QList<CallNote>> CallControl::loadNotes(QString callId)
{
    const std::shared_ptr<LiveCall> call = liveCall(callId);
    if (!call)
        throw CancelledError();
    const QString path = QStringLiteral("calls/") + call->id + QStringLiteral("/notes");
    const QString get = QStringLiteral("GET");
    co_return co_await call->client.fetch<QList<CallNote>>(path, get);
}

QCoro::Task<CallNote> CallControl::addNote(QString callId, QString text)
{
    const std::shared_ptr<LiveCall> call = liveCall(callId);
    if (!call)
        throw CancelledError();
    const QString path = QStringLiteral("calls/") + call->id + QStringLiteral("/notes");
    const QString method = QStringLiteral("POST");
    const std::optional<JSONObject> body = CallRequestBodies::note(text);
    co_return co_await call->client.fetch<CallNote>(path, method, body);
}

} // namespace ostrane::coordinator
