/*
 * Derives what a call screen displays from three followed objects: the coordinator, the shell and
 * the session. Nothing derived is stored: each getter recomputes from the shown call's id, and the
 * single changed signal makes bindings read again after an update from any of the three. Leaving
 * and adding a party are passed to the shell and leave the call alone.
 */
#include "phone/screen/CallScreenState.h"

#include "calling/conference/ConferenceRoom.h"
#include "calling/words/CallBarWords.h"
#include "foundation/core/Follow.h"
#include "foundation/session/QuorvelSession.h"

namespace ostrane {

CallScreenState::CallScreenState(QObject *parent)
    : QObject(parent)
{
}

void CallScreenState::setCoordinator(MacCallCoordinator *coordinator)
{
    // These signals cover the data the getters read from the coordinator. A getter that reads
    // something further needs its signal added here, or its bindings go stale.
    if (!follow(
            m_coordinator, coordinator, this, [this] { Q_EMIT changed(); }, &MacCallCoordinator::callsChanged,
            &MacCallCoordinator::roomsChanged, &MacCallCoordinator::roomViewsChanged,
            &MacCallCoordinator::listensChanged, &MacCallCoordinator::recordingsChanged))
        return;
    Q_EMIT coordinatorChanged();
    Q_EMIT changed();
}

void CallScreenState::setShell(MacShell *shell)
{
    if (!follow(
            m_shell, shell, this, [this] { Q_EMIT changed(); }, &MacShell::sectionChanged))
        return;
    Q_EMIT shellChanged();
    Q_EMIT changed();
}

void CallScreenState::setSession(QuorvelSession *session)
{
    if (!follow(
            m_session, session, this, [this] { Q_EMIT changed(); }, &QuorvelSession::userChanged))
        return;
    Q_EMIT sessionChanged();
    Q_EMIT changed();
}

std::optional<CallEntry> CallScreenState::shown() const
{
    // The one place that checks for a missing coordinator on behalf of the getters. They rely on a
    // non-empty callId to mean that m_coordinator is set.
    return m_coordinator ? m_coordinator->shownCall() : std::nullopt;
}

QString CallScreenState::callId() const
{
    const auto entry = shown();
    return entry ? entry->id : QString();
}

QString CallScreenState::backLabel() const
{
    const QString section = m_shell ? m_shell->sectionTitle() : QString();
    // Without a shell or a section title, the back button names the phone section.
    return section.isEmpty() ? MacShell::title(MacShell::Section::phone) : section;
}

QString CallScreenState::badgeOf(const std::optional<CallRecordingView> &recording)
{
    // Only a value equal to true counts as recording, and pausing matters only then: a paused view
    // that is not recording has no badge.
    if (!recording || recording->recording != true)
        return {};
    return recording->paused == true ? QStringLiteral("Recording paused") : QStringLiteral("Recording");
}

QString CallScreenState::recordingBadge() const
{
    const QString id = callId();
    if (id.isEmpty())
        return {};
    const auto recording = m_coordinator->recordings().constFind(id);
    return recording == m_coordinator->recordings().cend() ? QString() : badgeOf(recording->view);
}

bool CallScreenState::locked() const
{
    const QString id = callId();
    if (id.isEmpty() || !m_coordinator->rooms().contains(id))
        return false;
    // A room whose view has not arrived counts as unlocked.
    const auto view = m_coordinator->roomViews().constFind(id);
    return view != m_coordinator->roomViews().cend() && view->locked;
}

CallScreenState::Layout CallScreenState::layout() const
{
    const QString id = callId();
    if (id.isEmpty())
        return Layout::Grid;
    // The room is tested first, so a call that is in both a room and a listen session gets the
    // conference row.
    if (m_coordinator->rooms().contains(id))
        return Layout::Conference;
    return m_coordinator->listens().contains(id) ? Layout::Listen : Layout::Grid;
}

bool CallScreenState::consulting() const
{
    const auto entry = shown();
    return entry && entry->consultFor.has_value();
}

bool CallScreenState::offersAdd() const
{
    const auto user = m_session ? m_session->user() : std::nullopt;
    // A consult call never offers Add, even on a business account, and without a signed-in user
    // there is none either.
    return !consulting() && user && user->tenant.kind == AccountKind::business;
}

QString CallScreenState::whoHearsYou() const
{
    const QString id = callId();
    if (id.isEmpty())
        return {};
    const auto listening = m_coordinator->listens().constFind(id);
    if (listening == m_coordinator->listens().cend())
        return {};
    return CallBarWords::whoHearsYou(listening->name, listening->mode);
}

bool CallScreenState::showsRoom() const
{
    const QString id = callId();
    // Being in the room is not enough: until the room's view is there, showsRoom stays false and
    // memberCount empty.
    return !id.isEmpty() && m_coordinator->rooms().contains(id) && m_coordinator->roomViews().contains(id);
}

QString CallScreenState::memberCount() const
{
    if (!showsRoom())
        return {};
    return memberCountOf(m_coordinator->roomViews().value(callId()).members.size());
}

QString CallScreenState::memberCountOf(qsizetype members)
{
    // Only 1 takes the singular, so 0 reads "0 participants".
    return members == 1 ? QStringLiteral("1 participant") : QString::number(members) + QStringLiteral(" participants");
}

void CallScreenState::leave()
{
    if (m_shell)
        m_shell->setShowingCall(false);
}

void CallScreenState::addParty()
{
    if (m_shell)
        m_shell->showDialer();
}

} // namespace ostrane
