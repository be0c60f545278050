#pragma once

#include "foundation/records/OwnAgentRecord.h"
#include "team/store/StatusToast.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

class QuorvelSession;

/// The signed-in user's own queue-agent record (`me/agent`): read by the refresh scheduler and
/// the Team screen, changed by the status controls with an optimistic update and a toast that
/// offers to undo. One for the run; cleared whenever the signed-in state changes, so the next
/// user never sees it. Main thread.
class OwnAgentStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made once by the application")
    Q_PROPERTY(bool notAnAgent READ notAnAgent NOTIFY notAnAgentChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    explicit OwnAgentStore(QObject *parent = nullptr);
    ~OwnAgentStore() override;

    const std::optional<OwnAgentRecord> &agent() const { return m_agent; }
    bool notAnAgent() const { return m_notAnAgent; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool saving() const { return m_saving; }

    /// Reads the record; a company without the contact-centre service, or a 404, means no
    /// agent. Throws other failures (the record stays).
    QCoro::Task<> refresh(QuorvelSession *session);
    /// refresh(), with a failure's text put into `error`. Never throws.
    QCoro::Task<> load(QuorvelSession *session);
    /// Sets the status (optimistically at once), then the server's record; the outcome is shown
    /// through `toast` when given, with an undo when `undoable`. Never throws. Does nothing
    /// without a record, for the status held, or while a change is out.
    QCoro::Task<> setStatus(AgentStatus status, QuorvelSession *session, StatusToast toast, bool undoable);
    /// Forgets everything read: answers still out are dropped.
    void clear();

    static QString label(AgentStatus status);
    /// "You're available" and so on: the toast after a change.
    static QString sentence(AgentStatus status);
    /// The record's queues joined with ", ", or "In no queue yet".
    static QString queueSummary(const OwnAgentRecord &agent);

Q_SIGNALS:
    void agentChanged();
    void notAnAgentChanged();
    void loadingChanged();
    void errorChanged();
    void savingChanged();

private:
    void setAgent(std::optional<OwnAgentRecord> agent);
    void setNotAnAgent(bool notAnAgent);
    void setLoading(bool loading);
    void setError(std::optional<QString> error);
    void setSaving(bool saving);

    std::optional<OwnAgentRecord> m_agent;
    bool m_notAnAgent = false;
    bool m_loading = false;
    std::optional<QString> m_error;
    bool m_saving = false;
    /// Bumped by clear(): answers of requests sent before it are dropped.
    quint64 m_generation = 0;
    /// Bumped by each status change: a read sent before it does not put the older status back.
    quint64 m_statusChanges = 0;
};

} // namespace ostrane
