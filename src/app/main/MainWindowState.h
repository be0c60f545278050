#pragma once

#include "coordinator/MacCallCoordinator.h"
#include "shell/state/MacShell.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The main window's decisions: which screen its pane shows (the selected section's, or the
/// call screen while a live call is on screen), whether the Calls screen is kept mounted and
/// shown, and the closing of the call screen when the user navigates away or the live call
/// goes. It holds no navigation state of its own: the section and `showingCall` are the
/// shell's. Lives as long as the window content. Main thread.
class MainWindowState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::MacShell *shell READ shell WRITE setShell NOTIFY shellChanged)
    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    /// The id of the live call (the coordinator's shown call unless it is ending, ended or
    /// failed); empty when there is none.
    Q_PROPERTY(QString liveCallId READ liveCallId NOTIFY changed)
    /// The call screen stands in the pane's place.
    Q_PROPERTY(bool callOnScreen READ callOnScreen NOTIFY changed)
    /// The screen of the pane (the selected section's, Phone when the shell holds none); empty
    /// for Calls, whose own layer shows through.
    Q_PROPERTY(QUrl pane READ pane NOTIFY changed)
    /// The Calls screen while it is mounted (from its first showing on); empty before.
    Q_PROPERTY(QUrl callsLayer READ callsLayer NOTIFY changed)
    /// The mounted Calls screen is on show (section Calls, no call screen).
    Q_PROPERTY(bool callsLayerShown READ callsLayerShown NOTIFY changed)

public:
    explicit MainWindowState(QObject *parent = nullptr);

    MacShell *shell() const { return m_shell; }
    void setShell(MacShell *shell);
    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);

    QString liveCallId() const { return m_liveCallId; }
    bool callOnScreen() const;
    QUrl pane() const;
    QUrl callsLayer() const;
    bool callsLayerShown() const;
    bool keepsCalls() const { return m_keepsCalls; }

    /// The live call of the coordinator's shown call: none when it is ending, ended or failed.
    static QString liveCallId(const std::optional<CallEntry> &shown);

Q_SIGNALS:
    void shellChanged();
    void coordinatorChanged();
    void changed();

private:
    MacShell::Section selected() const;
    void sectionMoved();
    void noteSection();
    void callsMoved();

    QPointer<MacShell> m_shell;
    QPointer<MacCallCoordinator> m_coordinator;
    std::optional<MacShell::Section> m_seenSection;
    QString m_liveCallId;
    /// Set once the Calls screen has been shown; it then stays mounted for the window's life.
    bool m_keepsCalls = false;
};

} // namespace ostrane
