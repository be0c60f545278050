/*
 * Derives the phone pane's content and wording from the coordinator, the session and the shell.
 * Each setter follows its source's signals and reads it at once, and the private read methods pass
 * the result to setters that signal only real changes. The note's words are computed on request
 * from the stored content, reason, error and person flag, which is why they share one changed
 * signal. A setup request is taken from the shell once and then cleared.
 */
#include "phone/pane/PhonePaneState.h"

#include "coordinator/MacCallCoordinator.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Follow.h"
#include "foundation/core/PlatformWords.h"
#include "foundation/session/QuorvelSession.h"

namespace ostrane {

PhonePaneState::PhonePaneState(QObject *parent)
    : QObject(parent)
{
}

void PhonePaneState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (!follow(
            m_coordinator, coordinator, this, [this] { readCoordinator(); }, &MacCallCoordinator::readinessChanged,
            &MacCallCoordinator::errorChanged))
        return;
    // Read before the signal, so its handlers already find the new coordinator's content and
    // error.
    readCoordinator();
    Q_EMIT coordinatorChanged();
}

void PhonePaneState::readCoordinator()
{
    if (!m_coordinator) {
        // Without a coordinator the pane returns to its starting state and drops the old error.
        setReadiness(Checking);
        setError(std::nullopt);
        return;
    }
    const CallingReadiness readiness = m_coordinator->unavailableReason();
    switch (readiness.kind) {
    case CallingReadiness::Kind::checking:
        setReadiness(Checking);
        break;
    case CallingReadiness::Kind::unavailable:
        setReadiness(Unavailable, readiness.reason);
        break;
    case CallingReadiness::Kind::off:
        setReadiness(Off);
        break;
    case CallingReadiness::Kind::ready:
        setReadiness(On);
        break;
    }
    setError(m_coordinator->error());
}

void PhonePaneState::setSession(QuorvelSession *session)
{
    if (!follow(
            m_session, session, this, [this] { readUser(); }, &QuorvelSession::userChanged))
        return;
    readUser();
    Q_EMIT sessionChanged();
}

void PhonePaneState::setShell(MacShell *shell)
{
    if (!follow(
            m_shell, shell, this, [this] { readSetupRequest(); }, &MacShell::wantsSetupChanged))
        return;
    readSetupRequest();
    Q_EMIT shellChanged();
}

void PhonePaneState::componentComplete()
{
    // Requests are held back from classBegin until here. Taken earlier, with the content still
    // Checking because no coordinator was set, a request would be cleared without opening the
    // sheet.
    m_complete = true;
    readSetupRequest();
}

void PhonePaneState::readSetupRequest()
{
    // Made by QML, the pane reads the request once all its inputs are set.
    if (!m_complete || !m_shell || !m_shell->wantsSetup())
        return;
    takeSetupRequest(true);
    m_shell->setWantsSetup(false);
}

void PhonePaneState::readUser()
{
    const QuorvelUser *user = signedInUser(m_session);
    // While no user is known a person is assumed, so the extension note does not appear too early.
    setHasPerson(!user || user->person_id.has_value());
}

void PhonePaneState::setReadiness(Content content, const QString &reason)
{
    // A reason given with other content is dropped, so it can neither linger nor cause a signal.
    const QString kept = content == Unavailable ? reason : QString();
    if (m_content == content && m_reason == kept)
        return;
    // Both fields are set before the one signal, because the note's title and line must agree.
    m_content = content;
    m_reason = kept;
    Q_EMIT changed();
}

void PhonePaneState::setError(const std::optional<QString> &error)
{
    if (assignIfChanged(m_error, error))
        Q_EMIT changed();
}

void PhonePaneState::setHasPerson(bool hasPerson)
{
    if (assignIfChanged(m_hasPerson, hasPerson))
        Q_EMIT changed();
}

void PhonePaneState::setSettingUp(bool settingUp)
{
    if (assignIfChanged(m_settingUp, settingUp))
        Q_EMIT settingUpChanged();
}

void PhonePaneState::setAudioSettings(bool audioSettings)
{
    if (assignIfChanged(m_audioSettings, audioSettings))
        Q_EMIT audioSettingsChanged();
}

QString PhonePaneState::extensionNote()
{
    return QStringLiteral("Only a person's own extension can call. Ask your administrator to put you on one.");
}

QString PhonePaneState::noteTitle() const
{
    switch (m_content) {
    case Unavailable:
        return QStringLiteral("Calling isn’t available here");
    case Off:
        return QStringLiteral("Calls from ") + PlatformWords::thisComputer();
    case Checking:
    case On:
        break;
    }
    return QStringLiteral("Checking…");
}

QString PhonePaneState::noteLine() const
{
    switch (m_content) {
    case Unavailable:
        return m_reason;
    case Off:
        // Someone without an extension of their own gets the advice here in place of the offer to
        // set up calling.
        return m_hasPerson
            ? QStringLiteral("Make and receive calls on your extension from ") + PlatformWords::thisComputer() + u'.'
            : extensionNote();
    case Checking:
    case On:
        break;
    }
    return QStringLiteral("Checking whether ") + PlatformWords::thisComputer() + QStringLiteral(" can make calls…");
}

QString PhonePaneState::noteIdentifier() const
{
    return m_content == Unavailable ? QStringLiteral("callingUnavailable") : QString();
}

QString PhonePaneState::noteBelow() const
{
    // Only Unavailable needs this second sentence: its line already holds the reason, whereas Off
    // puts the same advice in noteLine.
    return m_content == Unavailable && !m_hasPerson ? extensionNote() : QString();
}

QString PhonePaneState::errorLine() const
{
    // An error is hidden, not lost, during Checking and shows again once the content changes if it
    // is still set.
    return m_content != Checking ? m_error.value_or(QString()) : QString();
}

void PhonePaneState::takeSetupRequest(bool wanted)
{
    // Setup makes sense only from Off. A false request never closes an open sheet.
    if (wanted && m_content == Off)
        setSettingUp(true);
}

} // namespace ostrane
