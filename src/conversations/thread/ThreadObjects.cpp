/*
 * Keeps the three shared objects and rebuilds the connections to them whenever one is replaced;
 * setting the same pointer again does nothing.
 */
#include "conversations/thread/ThreadObjects.h"
#include "foundation/session/QuorvelSession.h"

namespace ostrane {

ThreadObjects::~ThreadObjects() = default;

void ThreadObjects::setStore(MessagingStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    refollow();
}

void ThreadObjects::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    refollow();
}

void ThreadObjects::setCalls(MacCallCoordinator *calls)
{
    if (m_calls == calls)
        return;
    m_calls = calls;
    refollow();
}

void ThreadObjects::refollow()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_following))
        disconnect(connection);
    m_following.clear();
    if (m_session)
        keep(connect(m_session, &QuorvelSession::userChanged, this, &ThreadObjects::objectsChanged));
    // The subclass connects before objectsChanged goes out, so its connections are in place when
    // listeners react.
    follow();
    Q_EMIT objectsChanged();
}

} // namespace ostrane
