/*
 * Reads the callback requests through the session and holds the answer and the failure text in two
 * separate members. refresh() settles both after its one request and signals only real changes,
 * while the count is worked out from the lists on each call.
 */
#include "team/store/CallbacksStore.h"

#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Errors.h"
#include "foundation/core/UserText.h"
#include "foundation/session/QuorvelSession.h"

#include <QPointer>

namespace ostrane {

CallbacksStore::CallbacksStore(QObject *parent)
    : QObject(parent)
{
}

CallbacksStore::~CallbacksStore() = default;

int CallbacksStore::requestCount() const
{
    if (!m_read)
        return 0;
    qsizetype count = 0;
    for (const auto &list : m_read->lists)
        count += list.requests.size();
    return int(count);
}

QCoro::Task<> CallbacksStore::refresh(QuorvelSession *session)
{
    // The store can be destroyed while the request is out, so access after the await goes through
    // this guarded pointer.
    QPointer self(this);
    std::optional<QString> failure;
    try {
        CallbackRequests read = co_await session->tenantRequest<CallbackRequests>(QStringLiteral("callback-requests"));
        if (!self)
            co_return;
        if (assignIfChanged(self->m_read, std::move(read)))
            Q_EMIT self->readChanged();
    } catch (const CancelledError &) {
        co_return;
    } catch (...) {
        failure = userText(std::current_exception()).value_or(QString());
    }
    // After a successful read `failure` is still none, which clears an older error. A failure
    // without a text of its own is held as an empty string.
    if (self && assignIfChanged(self->m_error, failure))
        Q_EMIT self->errorChanged();
}

} // namespace ostrane
