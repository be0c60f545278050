#pragma once

#include "coordinator/MacCallCoordinator.h"
#include "foundation/session/QuorvelSession.h"
#include "shell/state/MacShell.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

/// The phone pane's decisions: which content it shows for the calling readiness of this computer,
/// the words of the note that stands in for the dial field while calling is not on, the red
/// error line, and when the calling setup sheet opens. Lives as long as the pane. Main thread.
class PhonePaneState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    /// Followed for the readiness and the error.
    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    /// Followed for the signed-in user.
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged)
    /// Followed for the menu-bar menu's request for the setup sheet (`wantsSetup`), which the
    /// pane takes when it comes on screen and at every change, and clears either way.
    Q_PROPERTY(ostrane::MacShell *shell READ shell WRITE setShell NOTIFY shellChanged)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(QString noteTitle READ noteTitle NOTIFY changed)
    Q_PROPERTY(QString noteLine READ noteLine NOTIFY changed)
    /// The accessibility identifier of the note's line; empty when it has none.
    Q_PROPERTY(QString noteIdentifier READ noteIdentifier NOTIFY changed)
    /// The grey sentence under an unavailable note; empty when none.
    Q_PROPERTY(QString noteBelow READ noteBelow NOTIFY changed)
    /// The red line under the note; empty when none.
    Q_PROPERTY(QString errorLine READ errorLine NOTIFY changed)
    /// The login belongs to a person with an extension of their own.
    Q_PROPERTY(bool hasPerson READ hasPerson WRITE setHasPerson NOTIFY changed)
    /// The calling setup sheet is shown.
    Q_PROPERTY(bool settingUp READ settingUp WRITE setSettingUp NOTIFY settingUpChanged)
    /// The "Audio and alerts" sheet is shown.
    Q_PROPERTY(bool audioSettings READ audioSettings WRITE setAudioSettings NOTIFY audioSettingsChanged)

public:
    /// What the pane shows: the dial field while calling is on, otherwise the note for the state.
    enum Content { Checking, Unavailable, Off, On };
    Q_ENUM(Content)

    explicit PhonePaneState(QObject *parent = nullptr);

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    MacShell *shell() const { return m_shell; }
    void setShell(MacShell *shell);

    void classBegin() override { m_complete = false; }
    void componentComplete() override;

    /// The readiness of this computer; `reason` is read only with Unavailable.
    void setReadiness(Content content, const QString &reason = {});
    /// The coordinator's last calling failure.
    void setError(const std::optional<QString> &error);
    void setHasPerson(bool hasPerson);
    void setSettingUp(bool settingUp);
    void setAudioSettings(bool audioSettings);

    Content content() const { return m_content; }
    QString noteTitle() const;
    QString noteLine() const;
    QString noteIdentifier() const;
    QString noteBelow() const;
    QString errorLine() const;
    bool hasPerson() const { return m_hasPerson; }
    bool settingUp() const { return m_settingUp; }
    bool audioSettings() const { return m_audioSettings; }

    /// A request for the setup sheet (from the menu-bar menu) seen by the pane when it comes on
    /// screen or when the request changes: opens the sheet when the request is on and calling
    /// is off. The caller clears the request in every case.
    Q_INVOKABLE void takeSetupRequest(bool wanted);
    /// "Set up…".
    Q_INVOKABLE void setUp() { setSettingUp(true); }

    /// The sentence for a login without an extension of its own.
    static QString extensionNote();

Q_SIGNALS:
    void coordinatorChanged();
    void sessionChanged();
    void shellChanged();
    void changed();
    void settingUpChanged();
    void audioSettingsChanged();

private:
    void readCoordinator();
    void readUser();
    void readSetupRequest();

    QPointer<MacCallCoordinator> m_coordinator;
    QPointer<QuorvelSession> m_session;
    QPointer<MacShell> m_shell;
    bool m_complete = true;
    Content m_content = Checking;
    QString m_reason;
    std::optional<QString> m_error;
    bool m_hasPerson = true;
    bool m_settingUp = false;
    bool m_audioSettings = false;
};

} // namespace ostrane
