#pragma once

#include "history/handled/HandledMark.h"
#include "history/handled/HandledTable.h"

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

namespace ostrane {

class QuorvelSession;

// The handled marks of callers waiting for a call back. Each is one authenticated request of
// the session with a whole path ("call-history/…"), the call id one path segment. They keep
// nothing: whoever calls them keeps the table.

/// POST "call-history/<call>/handled". Throws what the request throws; an unreadable reply is
/// the session's unreadable-data ValidationError; CancelledError when the session is gone.
QCoro::Task<HandledMark> markCallHandled(QPointer<QuorvelSession> session, QString callId);

/// DELETE "call-history/<call>/handled"; any 2xx is success, the reply is not read. Throws
/// like markCallHandled.
QCoro::Task<> unmarkCallHandled(QPointer<QuorvelSession> session, QString callId);

/// GET "call-history/handled-callers": the handled table. Never throws: any failure (no
/// session, a refused or unreadable reply, a declined AI question) gives an empty table;
/// records whose time does not read are left out.
QCoro::Task<HandledTable> loadHandledCallers(QPointer<QuorvelSession> session);

/// The path of a call's mark: "call-history/" + the id as one segment + "/handled".
QString handledPath(const QString &callId);

} // namespace ostrane
