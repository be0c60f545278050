#pragma once

#include "calling/model/CallList.h"
#include "phone/dock/CallDockWords.h"
#include "phone/dock/HeldRowsModel.h"

#include "coordinator/MacCallCoordinator.h"
#include "shell/state/MacShell.h"
#include <QDateTime>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace ostrane {

/// The call dock at the foot of the main window: one held row per call on hold, oldest hold
/// first, and under them the call bar of the coordinator's shown call. Works out what each line
/// says once a second and whenever the coordinator changes, and which cards are new, so that
/// only those spring in. Main thread.
class CallDockState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    /// The shell, whose call screen "Open the call" shows.
    Q_PROPERTY(ostrane::MacShell *shell READ shell WRITE setShell NOTIFY shellChanged)
    /// The full call screen is shown: the dock shows nothing.
    Q_PROPERTY(bool screen READ screen WRITE setScreen NOTIFY changed)
    /// The held rows are the call screen's: the caller, the hold time or the transfer under way,
    /// and Swap.
    Q_PROPERTY(bool callScreen READ callScreen WRITE setCallScreen NOTIFY changed)
    /// The held rows, oldest hold first; a row keeps its view state while its words tick.
    Q_PROPERTY(ostrane::HeldRowsModel *heldRows READ heldRows CONSTANT)
    /// The call bar's reading: `id`, `title`, `detail`, `status`, `spoken`, `warning`,
    /// `serviceStatus`, `recordingSaid`, `inRoom`, `members`, `finished`, `callAgain`, and for its controls
    /// `muted`, `canMute`, `showsHold`, `holdTitle`, `canHold`, `showsKeypad`,
    /// `showsAudioDevices`; every key with a plain value while there is no shown call.
    Q_PROPERTY(QVariantMap bar READ bar NOTIFY changed)
    /// The shown call's id; changes only when another call is shown, so the bar is built anew
    /// exactly then.
    Q_PROPERTY(QString barId READ barId NOTIFY barIdChanged)
    /// The last change of the cards brought a new one: it springs in.
    Q_PROPERTY(bool springs READ springs NOTIFY changed)
    /// The held call whose row takes the keyboard: the call that was on show when it went on
    /// hold, so Space on its Resume brings it back. Empty once it is no longer held.
    Q_PROPERTY(QString keyboardHeld READ keyboardHeld NOTIFY keyboardHeldChanged)

public:
    using Clock = std::function<QDateTime()>;

    explicit CallDockState(QObject *parent = nullptr);
    ~CallDockState() override;

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    MacShell *shell() const { return m_shell; }
    void setShell(MacShell *shell);
    bool screen() const { return m_screen; }
    void setScreen(bool screen);
    bool callScreen() const { return m_callScreen; }
    void setCallScreen(bool callScreen);
    /// Tests read the time from their own clock.
    void setClock(Clock clock);

    HeldRowsModel *heldRows() { return &m_heldRows; }
    QVariantMap bar() const { return m_bar; }
    QString barId() const { return m_barId; }
    bool springs() const { return m_springs; }
    QString keyboardHeld() const { return m_keyboardHeld; }

    /// What names the cards on show: "bar:" and the shown call's id (the empty text without a
    /// shown call), and "held:" and the id of each held call; none while the call screen is
    /// shown.
    static QSet<QString> keys(bool screen, const std::optional<CallEntry> &shown, const CallList::Entries &held);

    /// End call on a held row, the bar or the call screen: true when the user must confirm
    /// first, because hanging up ends the conference for everyone; otherwise the call ends at
    /// once, and a hang-up from the keyboard (`byKeyboard`) hands it to the dial field.
    Q_INVOKABLE bool hangUp(const QString &callId, bool byKeyboard = false);
    /// "End for everyone" in the confirmation.
    Q_INVOKABLE void endCall(const QString &callId);
    /// Close on an ended call: it leaves the list at once.
    Q_INVOKABLE void dismiss(const QString &callId);
    /// Mute or Unmute on the bar; nothing unless the shown call dials, rings or talks.
    Q_INVOKABLE void toggleMute(const QString &callId);
    /// Hold (Away) on the bar; nothing unless the shown call is current, active, not transferring.
    Q_INVOKABLE void hold(const QString &callId);
    /// Swap, Resume or Back on a held row; nothing unless the held call can be switched to.
    Q_INVOKABLE void switchTo(const QString &callId);
    /// "Open the call": the shell shows the call screen.
    Q_INVOKABLE void openCall();
    /// "Call again" on an ended call: it leaves the list and a new call to its number starts,
    /// named from this computer's contacts when they know the number.
    Q_INVOKABLE void callAgain(const QString &callId);

Q_SIGNALS:
    void coordinatorChanged();
    void shellChanged();
    void changed();
    void barIdChanged();
    void keyboardHeldChanged();

private:
    void read();
    /// The bar's values as the view reads them.
    static QVariantMap barValues(const QString &callId, const CallDockWords &reading);

    /// The call of that id in the coordinator's list.
    std::optional<CallEntry> entry(const QString &callId) const;
    /// What the bar reads beside its call.
    CallDockWords::Inputs barInputs(const CallEntry &entry) const;
    /// The bar's reading of the shown call with that id now; none for any other call.
    std::optional<CallDockWords> shownReading(const QString &callId) const;

    QPointer<MacCallCoordinator> m_coordinator;
    /// The coordinator's service notice, which the bar of a failed call reads.
    QMetaObject::Connection m_statusWatch;
    QPointer<MacShell> m_shell;
    bool m_screen = false;
    bool m_callScreen = false;
    Clock m_clock;
    QTimer m_tick;
    HeldRowsModel m_heldRows;
    QVariantMap m_bar;
    QString m_barId;
    QSet<QString> m_shown;
    bool m_springs = false;
    /// What the last reading saw: the call on show and the held calls.
    QString m_wasShown;
    QSet<QString> m_wasHeld;
    QString m_keyboardHeld;
};

} // namespace ostrane
