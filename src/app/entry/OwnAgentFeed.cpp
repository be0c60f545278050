/*
 * Presents the own-agent store as the source the strip and menu read: its change signals are
 * passed straight on, reads go to the store, and setStatus() adds toasts for the outcome.
 */
#include "app/entry/OwnAgentFeed.h"

#include "team/store/OwnAgentStore.h"
#include "ui/toasts/MacToasts.h"

namespace ostrane {

OwnAgentFeed::OwnAgentFeed(OwnAgentStore *store, QObject *parent)
    : OwnAgentSource(parent)
    , m_store(store)
{
    connect(store, &OwnAgentStore::agentChanged, this, &OwnAgentSource::agentChanged);
    connect(store, &OwnAgentStore::savingChanged, this, &OwnAgentSource::savingChanged);
}

OwnAgentFeed::~OwnAgentFeed() = default;

std::optional<OwnAgentRecord> OwnAgentFeed::agent() const
{
    return m_store ? m_store->agent() : std::nullopt;
}

bool OwnAgentFeed::saving() const
{
    return m_store && m_store->saving();
}

QCoro::Task<> OwnAgentFeed::setStatus(AgentStatus status, QuorvelSession *session, MacToasts *toasts, bool undoable)
{
    // Without toasts this stays an empty function, which the store receives as it is.
    StatusToast toast;
    if (toasts) {
        // The toasts are held weakly because the outcome can arrive after they are gone; the
        // message is then dropped.
        toast = [toasts = QPointer(toasts)](const QString &message, bool isError, std::function<QCoro::Task<>()> undo) {
            if (toasts)
                toasts->show(message, isError, std::move(undo));
        };
    }
    QPointer store = m_store;
    if (store)
        co_await store->setStatus(status, session, std::move(toast), undoable);
}

} // namespace ostrane
