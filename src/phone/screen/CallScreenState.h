#pragma once

#include "coordinator/MacCallCoordinator.h"
#include "foundation/session/QuorvelSession.h"
#include "shell/state/MacShell.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// What the full-window call screen works out beside the call's own reading (which it shares
/// with the call bar): the back button's label, the recording and lock badges, which layout
/// its controls take and which controls the grid offers. Leaving the screen never touches the
/// call. Main thread.
class CallScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    Q_PROPERTY(ostrane::MacShell *shell READ shell WRITE setShell NOTIFY shellChanged)
    /// The signed-in user, whose account kind decides whether Add is offered.
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged)
    /// The coordinator's shown call; empty when there is none.
    Q_PROPERTY(QString callId READ callId NOTIFY changed)
    /// The section the screen came from, which the back button names.
    Q_PROPERTY(QString backLabel READ backLabel NOTIFY changed)
    /// "Recording", "Recording paused", or empty while the call is not recorded.
    Q_PROPERTY(QString recordingBadge READ recordingBadge NOTIFY changed)
    /// The call's conference room is locked: new callers wait.
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(Layout layout READ layout NOTIFY changed)
    /// The call was placed to consult about another call.
    Q_PROPERTY(bool consulting READ consulting NOTIFY changed)
    /// The grid offers Add: a company account.
    Q_PROPERTY(bool offersAdd READ offersAdd NOTIFY changed)
    /// The call is in a conference room whose details were read: the stage shows the room.
    Q_PROPERTY(bool showsRoom READ showsRoom NOTIFY changed)
    /// "1 participant", "3 participants" for the room's members.
    Q_PROPERTY(QString memberCount READ memberCount NOTIFY changed)
    /// "No one hears you" … for a listen session; empty otherwise.
    Q_PROPERTY(QString whoHearsYou READ whoHearsYou NOTIFY changed)

public:
    /// The controls' layout: a conference room's row, a listen session's row, or the grid.
    enum class Layout { Grid, Conference, Listen };
    Q_ENUM(Layout)

    explicit CallScreenState(QObject *parent = nullptr);

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    MacShell *shell() const { return m_shell; }
    void setShell(MacShell *shell);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);

    QString callId() const;
    QString backLabel() const;
    QString recordingBadge() const;
    bool locked() const;
    Layout layout() const;
    bool consulting() const;
    bool offersAdd() const;
    QString whoHearsYou() const;
    bool showsRoom() const;
    QString memberCount() const;

    /// "1 participant", else the count and " participants".
    static QString memberCountOf(qsizetype members);

    /// "Recording" or "Recording paused" while the recording view says the call records.
    static QString badgeOf(const std::optional<CallRecordingView> &recording);

    /// Back and "Shrink to the call bar": the call goes on in the call bar.
    Q_INVOKABLE void leave();
    /// Add: the dial field, for another call; the call itself stays as it is.
    Q_INVOKABLE void addParty();

Q_SIGNALS:
    void coordinatorChanged();
    void shellChanged();
    void sessionChanged();
    void changed();

private:
    std::optional<CallEntry> shown() const;

    QPointer<MacCallCoordinator> m_coordinator;
    QPointer<MacShell> m_shell;
    QPointer<QuorvelSession> m_session;
};

} // namespace ostrane
