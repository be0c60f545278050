/*
 * Marks a caller as handled or takes the mark back, going by the first call of the list alone.
 * Marking adds one entry to a copy of the current table, while unmarking loads the whole table
 * again.
 */
#include "history/store/CallHistoryStore.h"

#include "foundation/session/QuorvelSession.h"
#include "history/handled/HandledCallers.h"

#include <QPointer>

namespace ostrane {

QCoro::Task<> CallHistoryStore::markHandled(QList<RecentCall> calls, QuorvelSession *session)
{
    QPointer self(this);
    if (calls.isEmpty() || calls.constFirst().id.isEmpty())
        co_return;
    const HandledMark mark = co_await markCallHandled(session, calls.constFirst().id);
    if (!self)
        co_return;
    // Copied after the wait, so changes made to m_handled meanwhile are kept.
    HandledTable handled = m_handled;
    handled.note(mark.number, mark.at.value_or(QDateTime::currentDateTimeUtc()));
    setHandled(std::move(handled));
}

QCoro::Task<> CallHistoryStore::unmarkHandled(QList<RecentCall> calls, QuorvelSession *session)
{
    QPointer self(this);
    if (calls.isEmpty() || calls.constFirst().id.isEmpty())
        co_return;
    co_await unmarkCallHandled(session, calls.constFirst().id);
    HandledTable handled = co_await loadHandledCallers(session);
    if (self)
        setHandled(std::move(handled));
}

} // namespace ostrane
