/*
 * Derives menu titles and enabled states from up to four objects, and carries out the chosen
 * commands on them. Nothing derived is cached: each getter reads the current objects, and a signal
 * from the session, coordinator or updater is passed on as changed so that bindings read again.
 * Replacing an input emits inputsChanged, which the constructor chains to changed. The inputs are
 * held by QPointer, which turns null when its object is destroyed, so getters and actions test for
 * null before use.
 */
#include "app/commands/CommandMenus.h"

#include "calling/model/CallList.h"
#include "foundation/core/Follow.h"
#include "foundation/phone/PhoneNumbers.h"
#include "foundation/session/QuorvelSession.h"
#include "people/pane/ContactPaneState.h"

#include <QDesktopServices>

namespace ostrane {

CommandMenus::CommandMenus(QObject *parent)
    : QObject(parent)
    , m_openLink([](const QUrl &link) { QDesktopServices::openUrl(link); })
{
    // Every input's change may change any title or enabled state: the menus read them again.
    connect(this, &CommandMenus::inputsChanged, this, &CommandMenus::changed);
}

void CommandMenus::setSession(QuorvelSession *session)
{
    if (!follow(m_session, session, this, &CommandMenus::changed, &QuorvelSession::userChanged,
                &QuorvelSession::identityChanged))
        return;
    Q_EMIT inputsChanged();
}

void CommandMenus::setCalls(MacCallCoordinator *calls)
{
    if (!follow(m_calls, calls, this, &CommandMenus::changed, &MacCallCoordinator::offersChanged,
                &MacCallCoordinator::answeringChanged, &MacCallCoordinator::callsChanged,
                &MacCallCoordinator::readinessChanged))
        return;
    Q_EMIT inputsChanged();
}

void CommandMenus::setShell(MacShell *shell)
{
    // No shell signal is followed, because no title or enabled state reads the shell; only the
    // actions need it.
    if (m_shell == shell)
        return;
    m_shell = shell;
    Q_EMIT inputsChanged();
}

void CommandMenus::setUpdates(Updates *updates)
{
    if (!follow(m_updates, updates, this, &CommandMenus::changed, &Updates::stateChanged))
        return;
    Q_EMIT inputsChanged();
}

bool CommandMenus::canCompose() const
{
    if (!m_session || !m_session->isSignedIn())
        return false;
    // A signed-in session may still have no user; composing then stays off until userChanged has
    // the state read again.
    const auto &user = m_session->user();
    return user && user->hasService(QuorvelUser::Service::messaging);
}

bool CommandMenus::canCheckForUpdates() const
{
    return m_updates && m_updates->canCheck();
}

bool CommandMenus::canJump() const
{
    return m_session && m_session->isSignedIn();
}

bool CommandMenus::canAnswer() const
{
    return m_calls && m_calls->ringingOffer().has_value();
}

bool CommandMenus::canHangUp() const
{
    return m_calls && CallList::current(m_calls->calls()).has_value();
}

QString CommandMenus::muteTitle() const
{
    // With no coordinator or no current call the title falls back to "Mute", while canMute turns
    // the item off.
    const auto current = m_calls ? CallList::current(m_calls->calls()) : std::nullopt;
    return current && current->muted ? QStringLiteral("Unmute") : QStringLiteral("Mute");
}

bool CommandMenus::canMute() const
{
    const auto current = m_calls ? CallList::current(m_calls->calls()) : std::nullopt;
    if (!current)
        return false;
    using Kind = CallState::Kind;
    // Having a current call is not enough: in a state other than these three, hanging up can be
    // offered while muting is not.
    const Kind kind = current->state.kind();
    return kind == Kind::dialing || kind == Kind::ringing || kind == Kind::active;
}

bool CommandMenus::canCall() const
{
    return m_calls && m_calls->unavailableReason().kind == CallingReadiness::Kind::ready;
}

std::optional<QuorvelUser::Partner> CommandMenus::partner() const
{
    if (!m_session)
        return std::nullopt;
    const auto &user = m_session->user();
    if (!user)
        return std::nullopt;
    return user->partner;
}

QString CommandMenus::supportTitle() const
{
    const auto partner = this->partner();
    return partner ? QStringLiteral("Support from ") + partner->name
                   : QStringLiteral("Sign in to see who to ask for help");
}

QString CommandMenus::callSupportTitle() const
{
    // A missing partner and a number that formats to nothing both end as an empty title, which
    // callSupport also takes as its signal to stop.
    const auto partner = this->partner();
    const QString number = partner ? formatPhoneNumber(partner->support_phone) : QString();
    return number.isEmpty() ? QString() : QStringLiteral("Call ") + number;
}

QUrl CommandMenus::supportMailLink() const
{
    const auto partner = this->partner();
    return partner ? ContactPaneState::mailLink(partner->support_email.value_or(QString())) : QUrl();
}

QString CommandMenus::emailSupportTitle() const
{
    const auto partner = this->partner();
    // The address is tested before it is dereferenced below, and one that yields no mail link
    // gives no title, so the title never offers what emailSupport would refuse.
    if (!partner || !partner->support_email || supportMailLink().isEmpty())
        return QString();
    return QStringLiteral("Email ") + partner->support_email->trimmed();
}

void CommandMenus::newMessage()
{
    // The enabled state does not depend on the shell, so the item can be enabled and still do
    // nothing here.
    if (!canCompose() || !m_shell)
        return;
    m_shell->setSection(MacShell::Section::messages);
    m_shell->setComposing(true);
}

void CommandMenus::checkForUpdates()
{
    if (canCheckForUpdates())
        m_updates->checkForUpdates();
}

void CommandMenus::jump()
{
    if (canJump() && m_shell)
        m_shell->setJumping(true);
}

void CommandMenus::answer()
{
    if (m_calls)
        m_calls->answerRinging();
}

void CommandMenus::decline()
{
    if (m_calls)
        m_calls->declineRinging();
}

void CommandMenus::hangUp()
{
    // The shell is required before the call is touched, so that a hang-up needing a choice has a
    // call screen to show it on.
    if (!m_calls || !m_shell)
        return;
    // A hang-up that would end a conference for everyone leaves the choice to the call screen.
    if (const auto current = CallList::current(m_calls->calls()); current && m_calls->endCallOrAsk(current->id))
        m_shell->showCall();
}

void CommandMenus::toggleMute()
{
    // canMute is true only with a coordinator present, so the pointer needs no test of its own.
    if (canMute())
        m_calls->toggleMute();
}

void CommandMenus::makeCall()
{
    if (canCall() && m_shell)
        m_shell->dialFromPasteboard();
}

void CommandMenus::callSupport()
{
    const auto partner = this->partner();
    if (!partner || !canCall() || !m_shell || callSupportTitle().isEmpty())
        return;
    // The number is dialled as stored; the formatted form serves only the title.
    m_shell->dial(partner->support_phone.value_or(QString()));
    m_shell->bringForward();
}

void CommandMenus::emailSupport()
{
    const QUrl link = supportMailLink();
    if (!link.isEmpty())
        m_openLink(link);
}

} // namespace ostrane
