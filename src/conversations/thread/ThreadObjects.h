#pragma once

#include "coordinator/MacCallCoordinator.h"
#include "foundation/session/QuorvelSession.h"
#include "messaging/store/MessagingStore.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The shared objects of the views under the open thread: the messaging store, the session
/// and the call coordinator. A subclass connects to them in `follow`, which runs again when any
/// of them changes (after the connections of the last run are dropped). Main thread.
class ThreadObjects : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(ostrane::MessagingStore *store READ store WRITE setStore NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::MacCallCoordinator *calls READ calls WRITE setCalls NOTIFY objectsChanged)

public:
    using QObject::QObject;
    ~ThreadObjects() override;

    MessagingStore *store() const { return m_store; }
    void setStore(MessagingStore *store);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    MacCallCoordinator *calls() const { return m_calls; }
    void setCalls(MacCallCoordinator *calls);

Q_SIGNALS:
    void objectsChanged();

protected:
    /// Connects to the current objects with `keep`; then tells of the change.
    virtual void follow() {}
    void keep(QMetaObject::Connection connection) { m_following.append(std::move(connection)); }
    /// The signed-in user, when there is one.
    std::optional<QuorvelUser> user() const { return m_session ? m_session->user() : std::nullopt; }

private:
    void refollow();

    QPointer<MessagingStore> m_store;
    QPointer<QuorvelSession> m_session;
    QPointer<MacCallCoordinator> m_calls;
    QList<QMetaObject::Connection> m_following;
};

} // namespace ostrane
