#pragma once

#include "calling/endpoint/MobileCallingOptions.h"

#include "coordinator/MacCallCoordinator.h"
#include "foundation/session/QuorvelSession.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ostrane {

/// The calling setup sheet: the line this computer will call from, the 911 acknowledgement, the two
/// integrations, and the turn-on that registers this computer. Built anew for every presentation, so
/// its choices start from their defaults each time. Main thread.
class SetupSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// Gives the options and the registration itself.
    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    /// Gives the signed-in user, for the messaging service.
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged)
    /// `id` of the chosen line; empty when none.
    Q_PROPERTY(QString lineID READ lineID WRITE setLineID NOTIFY changed)
    Q_PROPERTY(bool understood READ understood WRITE setUnderstood NOTIFY changed)
    Q_PROPERTY(bool openAtLogin READ openAtLogin WRITE setOpenAtLogin NOTIFY changed)
    Q_PROPERTY(bool phoneLinks READ phoneLinks WRITE setPhoneLinks NOTIFY changed)
    /// The text of the last failed turn-on; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    /// The company has the messaging service (read from the signed-in user).
    Q_PROPERTY(bool messaging READ messaging WRITE setMessaging NOTIFY changed)

    /// The pop-up's choices (`value`, `title`) when the account offers two or more lines, else
    /// empty.
    Q_PROPERTY(QVariantList lineChoices READ lineChoices NOTIFY changed)
    /// The chosen line's label under "Your line" when there is no pop-up; empty otherwise.
    Q_PROPERTY(QString lineLabel READ lineLabel NOTIFY changed)
    /// Why the chosen line cannot be used (in amber under the line); empty when none.
    Q_PROPERTY(QString blockedReason READ blockedReason NOTIFY changed)
    Q_PROPERTY(bool shows911 READ shows911 NOTIFY changed)
    Q_PROPERTY(QString heading911 READ heading911 NOTIFY changed)
    Q_PROPERTY(QString text911 READ text911 NOTIFY changed)
    Q_PROPERTY(QString acknowledgement911 READ acknowledgement911 NOTIFY changed)
    Q_PROPERTY(QString permissionNote READ permissionNote NOTIFY changed)
    Q_PROPERTY(bool canTurnOn READ canTurnOn NOTIFY changed)
    Q_PROPERTY(QString turnOnTitle READ turnOnTitle NOTIFY changed)

public:
    /// The registration itself: the line's id and whether the user accepted the 911 limitation.
    using TurnOn = std::function<QCoro::Task<>(QString lineID, bool acknowledge911)>;
    /// What follows a successful turn-on; each step reports no failure.
    struct Integrations {
        std::function<void(bool)> setOpenAtLogin;
        std::function<QCoro::Task<>()> becomeDefaultPhoneApp;
        /// Asks for permission to show notifications; only when the company has messaging.
        std::function<QCoro::Task<>()> askNotifications;
    };

    explicit SetupSheetState(QObject *parent = nullptr);
    ~SetupSheetState() override;

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    /// Follows the coordinator's options and registers through its turnOn.
    void setCoordinator(MacCallCoordinator *coordinator);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);

    /// The account's calling options as the coordinator holds them; none until loaded.
    void setOptions(const std::optional<MobileCallingOptions> &options);
    void setTurnOn(TurnOn turnOn) { m_turnOn = std::move(turnOn); }
    void setIntegrations(Integrations integrations) { m_integrations = std::move(integrations); }

    QString lineID() const { return m_lineID.value_or(QString()); }
    void setLineID(const QString &lineID);
    bool understood() const { return m_understood; }
    void setUnderstood(bool understood);
    bool openAtLogin() const { return m_openAtLogin; }
    void setOpenAtLogin(bool on);
    bool phoneLinks() const { return m_phoneLinks; }
    void setPhoneLinks(bool on);
    QString error() const { return m_error.value_or(QString()); }
    bool busy() const { return m_busy; }
    bool messaging() const { return m_messaging; }
    void setMessaging(bool messaging);

    std::optional<MobileCallingOptions::Line> selectedLine() const;
    bool accountAcknowledged() const;
    bool lineBlocked() const;
    QVariantList lineChoices() const;
    QString lineLabel() const;
    QString blockedReason() const;
    bool shows911() const;
    QString heading911() const;
    QString text911() const;
    QString acknowledgement911() const;
    QString permissionNote() const;
    bool canTurnOn() const;
    QString turnOnTitle() const;

    /// The sheet came on screen: chooses the first usable line, else the first line.
    Q_INVOKABLE void chooseInitialLine();
    /// "Turn on": runs the turn-on in a task of the application.
    Q_INVOKABLE void turnOn();
    /// The turn-on procedure; awaited by tests.
    QCoro::Task<> runTurnOn();

Q_SIGNALS:
    void coordinatorChanged();
    void sessionChanged();
    void changed();
    /// The turn-on succeeded: the sheet closes.
    void dismiss();

private:
    void readUser();
    void setBusy(bool busy);
    void setError(std::optional<QString> error);

    QPointer<MacCallCoordinator> m_coordinator;
    QPointer<QuorvelSession> m_session;
    std::optional<MobileCallingOptions> m_options;
    TurnOn m_turnOn;
    Integrations m_integrations;
    std::optional<QString> m_lineID;
    bool m_understood = false;
    bool m_openAtLogin = true;
    bool m_phoneLinks = true;
    std::optional<QString> m_error;
    bool m_busy = false;
    bool m_messaging = false;
};

} // namespace ostrane
