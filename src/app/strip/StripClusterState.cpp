/*
 * Works out what the strip's pills show from the objects handed to it, and passes their clicks on
 * to those objects. Apart from the popover flag no displayed value is stored: the getters read
 * their source afresh, and the single signal changed tells bindings to read them again. The
 * coordinator, parked, line and agent setters go through watch, so news from those sources also
 * ends in changed. Shell, session and toasts are merely held for the actions. All of them are held
 * by QPointer, so a destroyed object reads as absent.
 */
#include "app/strip/StripClusterState.h"

#include "foundation/core/Detach.h"
#include "foundation/core/Follow.h"
#include "foundation/session/QuorvelSession.h"
#include "team/store/OwnAgentStore.h"
#include "ui/toasts/MacToasts.h"

#include <QCoreApplication>

namespace ostrane {

StripClusterState::StripClusterState(QObject *parent)
    : QObject(parent)
{
}

// Holds the next object and relays the signals listed in changes to changed. Both signals go out
// after a swap: inputsChanged for the property itself, and changed because the new object's state
// may differ from the old one's before it has emitted anything.
template<typename T, typename... Changes>
void StripClusterState::watch(QPointer<T> &held, T *next, Changes... changes)
{
    if (!follow(
            held, next, this, [this] { Q_EMIT changed(); }, changes...))
        return;
    Q_EMIT inputsChanged();
    Q_EMIT changed();
}

void StripClusterState::setCoordinator(MacCallCoordinator *coordinator)
{
    watch(m_coordinator, coordinator, &MacCallCoordinator::availabilityChanged, &MacCallCoordinator::deviceChanged);
}

void StripClusterState::setShell(MacShell *shell)
{
    // Sends no changed, since no displayed value is read from the shell; the same holds for the
    // session and the toasts. A getter that starts to read one of them needs its setter to send
    // changed too.
    if (m_shell == shell)
        return;
    m_shell = shell;
    Q_EMIT inputsChanged();
}

void StripClusterState::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT inputsChanged();
}

void StripClusterState::setToasts(MacToasts *toasts)
{
    if (m_toasts == toasts)
        return;
    m_toasts = toasts;
    Q_EMIT inputsChanged();
}

void StripClusterState::setParked(ParkedCallsSource *parked)
{
    watch(m_parked, parked, &ParkedCallsSource::rowsChanged);
}

void StripClusterState::setLine(OwnLineSource *line)
{
    watch(m_line, line, &OwnLineSource::lineChanged, &OwnLineSource::savingChanged);
}

void StripClusterState::setAgent(OwnAgentSource *agent)
{
    watch(m_agent, agent, &OwnAgentSource::agentChanged, &OwnAgentSource::savingChanged);
}

std::optional<QString> StripClusterState::callingTrouble(const MacCallCoordinator &coordinator, const QDateTime &now)
{
    // Tested first, so while the connection is reconnecting those words win even if the
    // registration has expired as well.
    if (coordinator.availability() == IncomingAvailability::reconnecting)
        return QStringLiteral("Reconnecting…");
    // Without a device there is no registration that could have expired, so this counts as no
    // trouble.
    if (!coordinator.device())
        return std::nullopt;
    if (coordinator.device()->isExpired(now))
        return QStringLiteral("Calling needs setting up again");
    return std::nullopt;
}

QString StripClusterState::statusTitle(AgentStatus status)
{
    return OwnAgentStore::label(status);
}

QString StripClusterState::trouble() const
{
    return m_coordinator ? callingTrouble(*m_coordinator).value_or(QString()) : QString();
}

bool StripClusterState::parkedShown() const
{
    // An open popover keeps the pill shown after its last call has gone; the pill goes once the
    // popover is closed too.
    return m_showingParked || (m_parked && !m_parked->rows().isEmpty());
}

QString StripClusterState::parkedWords() const
{
    const qsizetype count = m_parked ? m_parked->rows().size() : 0;
    // Two rows give "2 parked". With no rows the pill can still be there because of the open
    // popover, and then it carries no number.
    return count > 0 ? QString::number(count) + QStringLiteral(" parked") : QStringLiteral("Parked");
}

void StripClusterState::setShowingParked(bool showing)
{
    if (m_showingParked == showing)
        return;
    m_showingParked = showing;
    Q_EMIT changed();
}

bool StripClusterState::dndShown() const
{
    const auto line = m_line ? m_line->line() : std::nullopt;
    return line && line->dnd;
}

bool StripClusterState::dndEnabled() const
{
    // Off while a save is running, so a second click cannot start another switch on top of it.
    return m_line && !m_line->saving();
}

std::optional<OwnAgentRecord> StripClusterState::record() const
{
    return m_agent ? m_agent->agent() : std::nullopt;
}

int StripClusterState::agentStatus() const
{
    const auto agent = record();
    // Logged out also stands for having no agent record; agentShown tells the two cases apart.
    return agent ? int(agent->status) : int(AgentStatus::loggedOut);
}

QString StripClusterState::agentTitle() const
{
    return statusTitle(AgentStatus(agentStatus()));
}

bool StripClusterState::alwaysAvailable() const
{
    const auto agent = record();
    return agent && agent->always_available;
}

bool StripClusterState::agentEnabled() const
{
    // The order matters: agentShown is true only when m_agent is set, so saving() is never reached
    // through a null pointer.
    return agentShown() && !alwaysAvailable() && !m_agent->saving();
}

QString StripClusterState::agentHelp() const
{
    return alwaysAvailable() ? QStringLiteral("Your administrator keeps you available.")
                             : QStringLiteral("Queue status");
}

QString StripClusterState::agentNote() const
{
    const auto agent = record();
    return agent && !agent->allow_breaks ? QStringLiteral("Breaks aren't turned on for you. Ask your administrator.")
                                         : QString();
}

QVariantList StripClusterState::agentChoices() const
{
    const auto agent = record();
    QVariantList choices;
    for (const AgentStatus status : {AgentStatus::available, AgentStatus::onBreak, AgentStatus::loggedOut}) {
        // Only the break choice can be disabled, either by a record that does not allow breaks or
        // by there being no record.
        const bool disabled = status == AgentStatus::onBreak && (!agent || !agent->allow_breaks);
        choices << QVariantMap{{QStringLiteral("value"), int(status)},
                               {QStringLiteral("title"), statusTitle(status)},
                               {QStringLiteral("disabled"), disabled}};
    }
    return choices;
}

void StripClusterState::openPhone()
{
    if (m_shell)
        m_shell->setSection(MacShell::Section::phone);
}

void StripClusterState::turnDoNotDisturbOff()
{
    // dndShown needs a line, so m_line is set once this test has passed.
    if (!dndShown() || !dndEnabled())
        return;
    detach(m_line->switchDoNotDisturb(false, m_session, m_toasts));
}

void StripClusterState::chooseStatus(int status)
{
    const auto agent = record();
    // The range is tested before the number is cast and relies on loggedOut being the last status:
    // with the order 0, 1, 2, a 3 or a -1 is dropped. A record also proves that m_agent is set for
    // the call below.
    if (!agent || status < 0 || status > int(AgentStatus::loggedOut) || AgentStatus(status) == agent->status)
        return;
    detach(m_agent->setStatus(AgentStatus(status), m_session, m_toasts, true));
}

} // namespace ostrane
