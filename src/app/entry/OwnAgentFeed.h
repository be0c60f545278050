#pragma once

#include "shell/sources/OwnAgentSource.h"

#include <QPointer>

namespace ostrane {

class OwnAgentStore;

/// The strip's and the menu-bar menu's view of the user's queue-agent status: the own-agent
/// store, with its outcome toasts shown through the application's toasts. Main thread.
class OwnAgentFeed : public OwnAgentSource
{
    Q_OBJECT

public:
    explicit OwnAgentFeed(OwnAgentStore *store, QObject *parent = nullptr);
    ~OwnAgentFeed() override;

    std::optional<OwnAgentRecord> agent() const override;
    bool saving() const override;
    QCoro::Task<> setStatus(AgentStatus status, QuorvelSession *session, MacToasts *toasts, bool undoable) override;

private:
    QPointer<OwnAgentStore> m_store;
};

} // namespace ostrane
