#pragma once

#include "foundation/pipeline/SessionRequest.h"

#include <QByteArray>
#include <QPointer>

#include <QCoro/QCoroTask>

namespace ostrane {

class APIError;
class QuorvelSession;

/// The authenticated request sequence: the session's record checked (a missing or expired one
/// ends the session), one send with its server and token, a reply dropped with CancelledError
/// when the token changed meanwhile, the session ended on a 401 for the token in use, and on a
/// 403 "ai_permission_required" one question to the person and at most one repeat. The
/// question is answered only for the session that asked: when the session's identity changed
/// while it was open, the run ends with CancelledError and never sends another session's
/// token. Runs on the main thread; returns the 2xx reply's body.
class RequestSequence
{
public:
    static QCoro::Task<QByteArray> run(QPointer<QuorvelSession> session, SessionRequest request);

private:
    static QCoro::Task<QByteArray> attempt(QPointer<QuorvelSession> session, SessionRequest request);
    static bool asksForConsent(const APIError &error, const QuorvelSession &session);
};

} // namespace ostrane
