#pragma once

#include "coordinator/MacCallCoordinator.h"
#include "foundation/records/OwnAgentRecord.h"
#include "foundation/session/QuorvelSession.h"
#include "shell/sources/OwnAgentSource.h"
#include "shell/sources/OwnLineSource.h"
#include "shell/sources/ParkedCallsSource.h"
#include "shell/state/MacShell.h"
#include "ui/toasts/MacToasts.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

/// The status strip's cluster of pills: calling trouble, the parked calls with their popover,
/// do not disturb, and the user's queue status. Each is there only while there is something
/// to say; each acts with one click. The stores show their own toasts. Lives as long as the
/// strip. Main thread.
class StripClusterState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::MacShell *shell READ shell WRITE setShell NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::MacToasts *toasts READ toasts WRITE setToasts NOTIFY inputsChanged)
    /// None until the parked-calls store exists.
    Q_PROPERTY(ostrane::ParkedCallsSource *parked READ parked WRITE setParked NOTIFY inputsChanged)
    /// None until the own-line store exists.
    Q_PROPERTY(ostrane::OwnLineSource *line READ line WRITE setLine NOTIFY inputsChanged)
    /// None until the own-agent store exists.
    Q_PROPERTY(ostrane::OwnAgentSource *agent READ agent WRITE setAgent NOTIFY inputsChanged)

    /// The calling-trouble pill's words; empty when there is no trouble.
    Q_PROPERTY(QString trouble READ trouble NOTIFY changed)
    Q_PROPERTY(bool parkedShown READ parkedShown NOTIFY changed)
    Q_PROPERTY(QString parkedWords READ parkedWords NOTIFY changed)
    /// The parked-calls popover is open.
    Q_PROPERTY(bool showingParked READ showingParked WRITE setShowingParked NOTIFY changed)
    Q_PROPERTY(bool dndShown READ dndShown NOTIFY changed)
    Q_PROPERTY(bool dndEnabled READ dndEnabled NOTIFY changed)
    /// The user is a queue agent.
    Q_PROPERTY(bool agentShown READ agentShown NOTIFY changed)
    /// The agent's status, as AgentStatus's order: 0 available, 1 on break, 2 logged out.
    Q_PROPERTY(int agentStatus READ agentStatus NOTIFY changed)
    Q_PROPERTY(QString agentTitle READ agentTitle NOTIFY changed)
    /// The administrator keeps the user available: no chevron, no menu.
    Q_PROPERTY(bool alwaysAvailable READ alwaysAvailable NOTIFY changed)
    Q_PROPERTY(bool agentEnabled READ agentEnabled NOTIFY changed)
    Q_PROPERTY(QString agentHelp READ agentHelp NOTIFY changed)
    /// The note under the status choices; empty when none.
    Q_PROPERTY(QString agentNote READ agentNote NOTIFY changed)
    /// The choices of the status menu: [{ value, title, disabled }].
    Q_PROPERTY(QVariantList agentChoices READ agentChoices NOTIFY changed)

public:
    explicit StripClusterState(QObject *parent = nullptr);

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    MacShell *shell() const { return m_shell; }
    void setShell(MacShell *shell);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    MacToasts *toasts() const { return m_toasts; }
    void setToasts(MacToasts *toasts);
    ParkedCallsSource *parked() const { return m_parked; }
    void setParked(ParkedCallsSource *parked);
    OwnLineSource *line() const { return m_line; }
    void setLine(OwnLineSource *line);
    OwnAgentSource *agent() const { return m_agent; }
    void setAgent(OwnAgentSource *agent);

    /// "Reconnecting…" while the incoming connection reconnects, else "Calling needs setting up
    /// again" when this computer's registration has expired; none otherwise.
    static std::optional<QString> callingTrouble(const MacCallCoordinator &coordinator,
                                                 const QDateTime &now = QDateTime::currentDateTimeUtc());
    /// "Available", "On break", "Logged out".
    static QString statusTitle(AgentStatus status);

    QString trouble() const;
    bool parkedShown() const;
    QString parkedWords() const;
    bool showingParked() const { return m_showingParked; }
    void setShowingParked(bool showing);
    bool dndShown() const;
    bool dndEnabled() const;
    bool agentShown() const { return record().has_value(); }
    int agentStatus() const;
    QString agentTitle() const;
    bool alwaysAvailable() const;
    bool agentEnabled() const;
    QString agentHelp() const;
    QString agentNote() const;
    QVariantList agentChoices() const;

    /// The trouble pill: selects Phone.
    Q_INVOKABLE void openPhone();
    /// The parked pill: opens or closes the popover.
    Q_INVOKABLE void toggleParked() { setShowingParked(!m_showingParked); }
    /// The do-not-disturb pill: turns it off, then says so.
    Q_INVOKABLE void turnDoNotDisturbOff();
    /// A status chosen in the queue-status menu (AgentStatus's order); the held one does nothing.
    Q_INVOKABLE void chooseStatus(int status);

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    std::optional<OwnAgentRecord> record() const;
    template<typename T, typename... Changes>
    void watch(QPointer<T> &held, T *next, Changes... changes);

    QPointer<MacCallCoordinator> m_coordinator;
    QPointer<MacShell> m_shell;
    QPointer<QuorvelSession> m_session;
    QPointer<MacToasts> m_toasts;
    QPointer<ParkedCallsSource> m_parked;
    QPointer<OwnLineSource> m_line;
    QPointer<OwnAgentSource> m_agent;
    bool m_showingParked = false;
};

} // namespace ostrane
