/*
 * Sets, removes and lists the handled marks of callers through the live session. Marking and
 * unmarking use the path from `handledPath` and let failures through to the caller, while
 * `loadHandledCallers` turns them into an empty table.
 */
#include "history/handled/HandledCallers.h"

#include "foundation/core/PathSegment.h"
#include "foundation/dates/QuorvelDate.h"
#include "foundation/session/LiveSession.h"
#include "history/records/HandledCaller.h"

#include <QList>

namespace ostrane {

QString handledPath(const QString &callId)
{
    return u"call-history/"_qs + pathSegment(callId) + u"/handled"_qs;
}

// The pointer and the id are taken by value because the coroutine keeps its own copies across the
// suspension; references could dangle by then.
QCoro::Task<HandledMark> markCallHandled(QPointer<QuorvelSession> session, QString callId)
{
    // Named first: g++ 12 destroys a temporary argument inside a co_await expression twice.
    QString path = handledPath(callId);
    QString method = QStringLiteral("POST");
    const auto mark = co_await liveSession(session)->request<HandledCaller>(std::move(path), std::move(method));
    co_return HandledMark{mark.number, QuorvelDate::parse(mark.handled_at)};
}

QCoro::Task<> unmarkCallHandled(QPointer<QuorvelSession> session, QString callId)
{
    SessionRequest sent{.path = handledPath(callId), .method = QStringLiteral("DELETE")};
    co_await liveSession(session)->authenticated(std::move(sent));
}

QCoro::Task<HandledTable> loadHandledCallers(QPointer<QuorvelSession> session)
{
    // Optional twice over in effect: a null list from the server reads as none, and `value_or`
    // below makes it an empty list.
    std::optional<QList<HandledCaller>> marks;
    try {
        QString path = QStringLiteral("call-history/handled-callers");
        marks = co_await liveSession(session)->request<std::optional<QList<HandledCaller>>>(std::move(path));
    } catch (...) {
        // The lists of waiting callers simply show everyone; the session has already acted on
        // a refused token.
        co_return HandledTable{};
    }
    HandledTable table;
    for (const HandledCaller &mark : marks.value_or(QList<HandledCaller>{})) {
        // Several marks of one caller may come in any order, as `note` keeps the latest.
        if (const std::optional<QDateTime> at = QuorvelDate::parse(mark.handled_at))
            table.note(mark.number, *at);
    }
    co_return table;
}

} // namespace ostrane
