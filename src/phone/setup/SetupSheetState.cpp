/*
 * Holds the choices of a calling setup sheet and carries out its turn-on. Options come from the
 * coordinator and the messaging flag from the session's user; setters emit changed only when a
 * value differs, and the texts are computed from those fields on demand. chooseInitialLine needs
 * the options in place to pick a line. runTurnOn then registers the chosen line, asks the sheet to
 * close and runs the integrations from local copies, because the sheet may be gone by then.
 */
#include "phone/setup/SetupSheetState.h"

#include "coordinator/MacCallCoordinator.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/core/Follow.h"
#include "foundation/core/PlatformWords.h"
#include "foundation/core/UserText.h"
#include "foundation/session/QuorvelSession.h"
#include "platform/notifications/Notifier.h"
#include "shell/state/MacShell.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <algorithm>

namespace ostrane {

// The login and default phone app steps work from the start. Asking for notifications stays empty,
// and is skipped, until setCoordinator or setIntegrations supplies it.
SetupSheetState::SetupSheetState(QObject *parent)
    : QObject(parent)
    , m_integrations{.setOpenAtLogin = &MacShell::setOpenAtLogin,
                     .becomeDefaultPhoneApp = [] { return MacShell::becomeDefaultPhoneApp(); },
                     .askNotifications = {}}
{
}

SetupSheetState::~SetupSheetState() = default;

void SetupSheetState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (!follow(
            m_coordinator, coordinator, this, [this] { setOptions(m_coordinator->options()); },
            &MacCallCoordinator::optionsChanged))
        return;
    // The connection above only reports later changes, so the present options are taken here.
    // Clearing the coordinator clears them too.
    setOptions(coordinator ? coordinator->options() : std::nullopt);
    // Replaces whatever setTurnOn gave earlier, so a caller with its own turn-on must set it after
    // the coordinator. The QPointer lets the function outlive the coordinator: it then throws
    // CancelledError, which runTurnOn handles like any failed turn-on.
    m_turnOn = [coordinator = QPointer(coordinator)](QString lineID, bool acknowledge911) -> QCoro::Task<> {
        if (!coordinator)
            throw CancelledError();
        co_await coordinator->turnOn(std::move(lineID), acknowledge911);
    };
    // The desktop's way to ask for notifications goes through the coordinator's notifier.
    m_integrations.askNotifications = [coordinator = QPointer(coordinator)]() -> QCoro::Task<> {
        // Without a coordinator, or with a notifier of another type, the cast leaves null and
        // nothing is asked. A fake notifier is skipped as well.
        const QPointer<Notifier> notifier = coordinator ? qobject_cast<Notifier *>(coordinator->notifier()) : nullptr;
        if (notifier && !notifier->fake())
            co_await notifier->requestAuthorization();
    };
    Q_EMIT coordinatorChanged();
}

void SetupSheetState::setSession(QuorvelSession *session)
{
    if (!follow(
            m_session, session, this, [this] { readUser(); }, &QuorvelSession::userChanged))
        return;
    readUser();
    Q_EMIT sessionChanged();
}

void SetupSheetState::readUser()
{
    // No signed-in user means no messaging. Each user change writes the flag again, over a value
    // set through the property.
    const QuorvelUser *user = signedInUser(m_session);
    setMessaging(user && user->hasService(QuorvelUser::Service::messaging));
}

void SetupSheetState::setOptions(const std::optional<MobileCallingOptions> &options)
{
    if (assignIfChanged(m_options, options))
        Q_EMIT changed();
}

void SetupSheetState::setLineID(const QString &lineID)
{
    // An empty id is stored as no choice, so selectedLine and runTurnOn need to test only the
    // optional.
    const std::optional<QString> chosen = lineID.isEmpty() ? std::nullopt : std::optional(lineID);
    if (assignIfChanged(m_lineID, chosen))
        Q_EMIT changed();
}

void SetupSheetState::setUnderstood(bool understood)
{
    if (assignIfChanged(m_understood, understood))
        Q_EMIT changed();
}

void SetupSheetState::setOpenAtLogin(bool on)
{
    if (assignIfChanged(m_openAtLogin, on))
        Q_EMIT changed();
}

void SetupSheetState::setPhoneLinks(bool on)
{
    if (assignIfChanged(m_phoneLinks, on))
        Q_EMIT changed();
}

void SetupSheetState::setMessaging(bool messaging)
{
    if (assignIfChanged(m_messaging, messaging))
        Q_EMIT changed();
}

void SetupSheetState::setBusy(bool busy)
{
    if (assignIfChanged(m_busy, busy))
        Q_EMIT changed();
}

void SetupSheetState::setError(std::optional<QString> error)
{
    if (assignIfChanged(m_error, std::move(error)))
        Q_EMIT changed();
}

std::optional<MobileCallingOptions::Line> SetupSheetState::selectedLine() const
{
    if (!m_options || !m_lineID)
        return std::nullopt;
    const auto &lines = m_options->lines;
    // The choice is kept as an id and looked up each time. If new options drop that line, this
    // gives none and canTurnOn turns false; if the line comes back, it is selected again.
    const auto found =
        std::find_if(lines.cbegin(), lines.cend(), [&](const auto &line) { return line.id == *m_lineID; });
    return found == lines.cend() ? std::nullopt : std::optional(*found);
}

bool SetupSheetState::accountAcknowledged() const
{
    return m_options && m_options->e911_acknowledged.value_or(false);
}

bool SetupSheetState::lineBlocked() const
{
    const auto line = selectedLine();
    // A line that does not state its readiness counts as usable; only an explicit false blocks it.
    // Without a selected line nothing is blocked.
    return line && !line->ready.value_or(true);
}

QVariantList SetupSheetState::lineChoices() const
{
    QVariantList choices;
    // One line needs no pop-up. lineLabel uses the same limit of two the other way round, so the
    // sheet shows either the pop-up or the label; change both together.
    if (!m_options || m_options->lines.size() < 2)
        return choices;
    for (const auto &line : m_options->lines)
        choices.append(QVariantMap{{QStringLiteral("value"), line.id}, {QStringLiteral("title"), line.label()}});
    return choices;
}

QString SetupSheetState::lineLabel() const
{
    if (m_options && m_options->lines.size() >= 2)
        return {};
    const auto line = selectedLine();
    return line ? line->label() : QString();
}

QString SetupSheetState::blockedReason() const
{
    // lineBlocked is true only with a selected line, so the second look-up has a value to read.
    return lineBlocked() ? selectedLine()->reason.value_or(QString()) : QString();
}

bool SetupSheetState::shows911() const
{
    // The acknowledgement is asked for once a line is selected, and not at all when the account
    // has already given it.
    return !accountAcknowledged() && selectedLine().has_value();
}

QString SetupSheetState::heading911() const
{
    const auto line = selectedLine();
    // heading911, text911 and acknowledgement911 test the same emergency location, which keeps
    // their wording in step. No selected line reads like a line without an address.
    if (line && line->emergency_location)
        return QStringLiteral("911 calls from ") + PlatformWords::thisComputer()
            + QStringLiteral(" report your extension's address");
    return QStringLiteral("No emergency address is on file for this phone");
}

QString SetupSheetState::text911() const
{
    const auto line = selectedLine();
    if (line && line->emergency_location)
        return QStringLiteral("Emergency services are sent to ") + line->emergency_location->label
            + QStringLiteral(" · ") + line->emergency_location->address
            + QStringLiteral(", wherever you are. If you're somewhere else, call 911 from a mobile phone instead.");
    return QStringLiteral("911 calls from ") + PlatformWords::thisComputer()
        + QStringLiteral(" can't tell emergency services where you are. Call 911 from a mobile phone instead.");
}

QString SetupSheetState::acknowledgement911() const
{
    const auto line = selectedLine();
    const QString address =
        line && line->emergency_location ? line->emergency_location->address : QStringLiteral("no address");
    return QStringLiteral("I understand that 911 calls from ") + PlatformWords::thisComputer()
        + QStringLiteral(" report ") + address + QStringLiteral(".");
}

QString SetupSheetState::permissionNote() const
{
    return PlatformWords::permissionAsker()
        + (m_messaging
               ? QStringLiteral(" for your microphone when you turn this on, and notifications are set up then.")
               : QStringLiteral(" for your microphone when you turn this on."));
}

bool SetupSheetState::canTurnOn() const
{
    // With a ready line and no account acknowledgement, this is false until m_understood is set;
    // with the acknowledgement it is true at once. While busy it is false, which holds back a
    // second turn-on.
    return !m_busy && selectedLine() && !lineBlocked() && (accountAcknowledged() || m_understood);
}

QString SetupSheetState::turnOnTitle() const
{
    return m_busy ? QStringLiteral("Turning on…") : QStringLiteral("Turn on");
}

void SetupSheetState::chooseInitialLine()
{
    std::optional<QString> chosen;
    if (m_options && !m_options->lines.isEmpty()) {
        const auto &lines = m_options->lines;
        const auto usable =
            std::find_if(lines.cbegin(), lines.cend(), [](const auto &line) { return line.ready.value_or(true); });
        // With line A not ready and line B stating nothing, B is chosen. If both are blocked A is
        // chosen, so that blockedReason has a line to explain. Without options or lines the choice
        // is cleared.
        chosen = usable != lines.cend() ? usable->id : lines.constFirst().id;
    }
    if (assignIfChanged(m_lineID, chosen))
        Q_EMIT changed();
}

void SetupSheetState::turnOn()
{
    // The application holds the task: the sheet goes away while the integrations still run.
    detach(runTurnOn());
}

QCoro::Task<> SetupSheetState::runTurnOn()
{
    if (!m_lineID || !m_turnOn)
        co_return;
    // The sheet can be destroyed at any co_await below, so members are touched afterwards only
    // once self is found non-null.
    QPointer self(this);
    const QString lineID = *m_lineID;
    const TurnOn turnOn = m_turnOn; // lives in this frame, whatever happens to the sheet
    // Sent as true only when this sheet collects the acknowledgement. If the account already has
    // it, false is sent even with m_understood set.
    const bool acknowledge911 = accountAcknowledged() ? false : m_understood;
    setBusy(true);
    // Clears the last failure, so its text does not stand beside a new attempt.
    setError(std::nullopt);
    try {
        co_await turnOn(lineID, acknowledge911);
    } catch (...) {
        if (self) {
            // A failure without user text ends as an empty error, which the sheet shows as none.
            // Lowering busy lets the user try again, and no integration has run.
            setError(userText(std::current_exception()).value_or(QString()));
            setBusy(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    // What the integrations need, taken before the sheet closes and this state may go with it.
    const Integrations integrations = m_integrations;
    const bool openAtLogin = m_openAtLogin;
    const bool phoneLinks = m_phoneLinks;
    const bool messaging = m_messaging;
    // Emitted only after the registration succeeded and before the integrations, so the sheet does
    // not wait for them. From here on only the local copies are used.
    Q_EMIT dismiss();
    if (integrations.setOpenAtLogin) {
        try {
            integrations.setOpenAtLogin(openAtLogin);
        } catch (...) {
            // The login item is a convenience: calling is on either way.
        }
    }
    // The copied switch decides, so a change made after the sheet closed has no effect on this
    // run.
    if (phoneLinks && integrations.becomeDefaultPhoneApp)
        co_await integrations.becomeDefaultPhoneApp();
    if (messaging && integrations.askNotifications) {
        try {
            co_await integrations.askNotifications();
        } catch (...) {
            // A refusal changes nothing: calling is on.
        }
    }
    // A sheet that still exists has stayed busy through the integrations too.
    if (self)
        setBusy(false);
}

} // namespace ostrane
