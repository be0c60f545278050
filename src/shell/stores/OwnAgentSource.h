#pragma once

#include "foundation/records/OwnAgentRecord.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

class MacToasts;
class QuorvelSession;

/// The user's queue-agent status as the menu-bar menu and the status strip read and change
/// it; the agent-status store implements it. Main thread.
class OwnAgentSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// None when the user is no queue agent.
    virtual std::optional<OwnAgentRecord> agent() const = 0;
    /// A status change is being saved.
    virtual bool saving() const = 0;
    /// Changes the status at once and saves it; reports the outcome as a toast (with an Undo
    /// back to the earlier status when `undoable`) and restores the status when saving fails.
    /// Does nothing without an agent record, for the status already held, or while saving.
    virtual QCoro::Task<> setStatus(AgentStatus status, QuorvelSession *session, MacToasts *toasts, bool undoable) = 0;

Q_SIGNALS:
    void agentChanged();
    void savingChanged();
};

} // namespace ostrane
