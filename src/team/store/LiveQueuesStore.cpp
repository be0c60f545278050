/*
 * Fetches the queue board with one request per refresh() and records beside it whether that
 * attempt failed. A failure is both flagged and rethrown, so the caller learns the outcome and
 * bound views see the flag.
 */
#include "team/store/LiveQueuesStore.h"

#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Errors.h"
#include "foundation/session/QuorvelSession.h"

#include <QPointer>

namespace ostrane {

LiveQueuesStore::LiveQueuesStore(QObject *parent)
    : QObject(parent)
{
}

LiveQueuesStore::~LiveQueuesStore() = default;

void LiveQueuesStore::setFailed(bool failed)
{
    if (assignIfChanged(m_failed, failed))
        Q_EMIT failedChanged();
}

QCoro::Task<> LiveQueuesStore::refresh(QuorvelSession *session)
{
    QPointer self(this);
    try {
        LiveQueues queues = co_await session->tenantRequest<LiveQueues>(QStringLiteral("live-queues"));
        if (!self)
            co_return;
        if (assignIfChanged(self->m_read, std::move(queues)))
            Q_EMIT self->readChanged();
        // Clears the flag even when the answer equals the held snapshot and readChanged() stayed
        // silent.
        self->setFailed(false);
    } catch (const CancelledError &) {
        // Caught ahead of the general handler so that a cancelled read does not raise the failed
        // flag.
        throw;
    } catch (...) {
        if (self)
            self->setFailed(true);
        throw;
    }
}

} // namespace ostrane
