#pragma once

#include "coordinator/MacCallCoordinator.h"
#include "foundation/session/QuorvelSession.h"
#include "platform/update/Updates.h"
#include "shell/state/MacShell.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The window's menu bar: what each command offers (title, whether it can be chosen now) and
/// what it does, read afresh from the session, the coordinator, the shell and the updater. The
/// shortcuts hold Ctrl, and Ctrl+Alt for the second set of a command. Main thread.
class CommandMenus : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::MacCallCoordinator *calls READ calls WRITE setCalls NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::MacShell *shell READ shell WRITE setShell NOTIFY inputsChanged)
    /// None while the application has no updater.
    Q_PROPERTY(ostrane::Updates *updates READ updates WRITE setUpdates NOTIFY inputsChanged)

    Q_PROPERTY(bool canCompose READ canCompose NOTIFY changed)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY changed)
    Q_PROPERTY(bool canJump READ canJump NOTIFY changed)
    Q_PROPERTY(bool canAnswer READ canAnswer NOTIFY changed)
    Q_PROPERTY(bool canHangUp READ canHangUp NOTIFY changed)
    Q_PROPERTY(QString muteTitle READ muteTitle NOTIFY changed)
    Q_PROPERTY(bool canMute READ canMute NOTIFY changed)
    Q_PROPERTY(bool canCall READ canCall NOTIFY changed)
    /// "Support from <partner>", or "Sign in to see who to ask for help".
    Q_PROPERTY(QString supportTitle READ supportTitle NOTIFY changed)
    /// "Call <formatted number>"; empty when the partner has no number (no item).
    Q_PROPERTY(QString callSupportTitle READ callSupportTitle NOTIFY changed)
    /// "Email <address>"; empty when the partner has no usable address (no item).
    Q_PROPERTY(QString emailSupportTitle READ emailSupportTitle NOTIFY changed)

public:
    explicit CommandMenus(QObject *parent = nullptr);

    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    MacCallCoordinator *calls() const { return m_calls; }
    void setCalls(MacCallCoordinator *calls);
    MacShell *shell() const { return m_shell; }
    void setShell(MacShell *shell);
    Updates *updates() const { return m_updates; }
    void setUpdates(Updates *updates);

    bool canCompose() const;
    bool canCheckForUpdates() const;
    bool canJump() const;
    /// Answer and Decline: a ringing offer that is not the one being answered.
    bool canAnswer() const;
    bool canHangUp() const;
    QString muteTitle() const;
    bool canMute() const;
    /// This computer is ready to call: "Make a call" and the support "Call" item.
    bool canCall() const;
    QString supportTitle() const;
    QString callSupportTitle() const;
    QString emailSupportTitle() const;
    /// The partner's support mail link: one plain address, percent-encoded; empty otherwise.
    QUrl supportMailLink() const;

    Q_INVOKABLE void newMessage();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void jump();
    Q_INVOKABLE void answer();
    Q_INVOKABLE void decline();
    Q_INVOKABLE void hangUp();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void makeCall();
    Q_INVOKABLE void callSupport();
    Q_INVOKABLE void emailSupport();

    /// Opens a link with the desktop (tests replace it).
    void setOpenLink(std::function<void(const QUrl &)> open) { m_openLink = std::move(open); }

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    std::optional<QuorvelUser::Partner> partner() const;

    QPointer<QuorvelSession> m_session;
    QPointer<MacCallCoordinator> m_calls;
    QPointer<MacShell> m_shell;
    QPointer<Updates> m_updates;
    std::function<void(const QUrl &)> m_openLink;
};

} // namespace ostrane
