#include "history/handled/HandledCallers.h"

#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/dates/QuorvelDate.h"
#include "foundation/session/QuorvelSession.h"
#include "history/records/HandledCaller.h"

#include <QList>

namespace ostrane {

namespace {

QuorvelSession *live(const QPointer<QuorvelSession> &session)
{
    if (!session)
        throw CancelledError();
    return session.data();
}

} // namespace

QString handledPath(const QString &callId)
{
    return u"call-history/"_qs + pathSegment(callId) + u"/handled"_qs;
}

QCoro::Task<HandledMark> markCallHandled(QPointer<QuorvelSession> session, QString callId)
{
    const QString path = handledPath(callId);
    const auto mark = co_await live(session)->request<HandledCaller>(path, QStringLiteral("POST"));
    co_return HandledMark{mark.number, QuorvelDate::parse(mark.handled_at)};
}

QCoro::Task<> unmarkCallHandled(QPointer<QuorvelSession> session, QString callId)
{
    SessionRequest sent{.path = handledPath(callId), .method = QStringLiteral("DELETE")};
    co_await live(session)->authenticated(std::move(sent));
}

QCoro::Task<HandledTable> loadHandledCallers(QPointer<QuorvelSession> session)
{
    std::optional<QList<HandledCaller>> marks;
    try {
        marks = co_await live(session)->request<std::optional<QList<HandledCaller>>>(
            QStringLiteral("call-history/handled-callers"));
    } catch (...) {
        // The lists of waiting callers simply show everyone; the session has already acted on
        // a refused token.
        co_return HandledTable{};
    }
    HandledTable table;
    for (const HandledCaller &mark : marks.value_or(QList<HandledCaller>{})) {
        if (const std::optional<QDateTime> at = QuorvelDate::parse(mark.handled_at))
            table.note(mark.number, *at);
    }
    co_return table;
}

} // namespace ostrane
