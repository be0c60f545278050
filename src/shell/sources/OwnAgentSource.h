#pragma once

#include "foundation/records/OwnAgentRecord.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

class MacToasts;
class QuorvelSession;

/// The user's queue-agent status as the main window's strip reads and changes it. The
/// own-agent store implements it. Main thread.
class OwnAgentSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("implemented by the own-agent store")

public:
    using QObject::QObject;

    /// None when the user is no queue agent.
    virtual std::optional<OwnAgentRecord> agent() const = 0;
    /// A status change is being saved.
    virtual bool saving() const = 0;
    /// Changes the status and shows the outcome as a toast, with an Undo when asked.
    virtual QCoro::Task<> setStatus(AgentStatus status, QuorvelSession *session, MacToasts *toasts, bool undoable) = 0;

Q_SIGNALS:
    void agentChanged();
    void savingChanged();
};

} // namespace ostrane
