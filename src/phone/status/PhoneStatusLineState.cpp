/*
 * Copies the coordinator's status into the values the line shows and turns calling off on request.
 * Each followed signal rereads all four values, and the setters emit changed() only for one that
 * differs. Turning off goes through a stored function, which setTurnOff() can replace; a
 * coordinator set after that puts its own in place again.
 */
#include "phone/status/PhoneStatusLineState.h"

#include "coordinator/MacCallCoordinator.h"
#include "dialer/text/LineText.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Follow.h"
#include "foundation/core/PlatformWords.h"

#include <QCoreApplication>

namespace ostrane {

PhoneStatusLineState::PhoneStatusLineState(QObject *parent)
    : QObject(parent)
{
}

void PhoneStatusLineState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (!follow(
            m_coordinator, coordinator, this, [this] { readCoordinator(); }, &MacCallCoordinator::incomingStatusChanged,
            &MacCallCoordinator::lineChanged, &MacCallCoordinator::microphoneChanged,
            &MacCallCoordinator::errorChanged))
        return;
    // readCoordinator() dereferences m_coordinator, so it must not run for null.
    if (coordinator)
        readCoordinator();
    // Holds a QPointer and not this, so the function works without the status line and ends at
    // once when the coordinator is gone.
    m_turnOff = [coordinator = QPointer(coordinator)]() -> QCoro::Task<> {
        if (coordinator)
            co_await coordinator->turnOff();
    };
    Q_EMIT coordinatorChanged();
}

void PhoneStatusLineState::readCoordinator()
{
    setIncoming(m_coordinator->incomingStatus());
    setLine(m_coordinator->line());
    setMicrophoneDenied(m_coordinator->microphone() == MacCallCoordinator::Microphone::denied);
    setError(m_coordinator->error());
}

void PhoneStatusLineState::setIncoming(const std::optional<QString> &status)
{
    if (assignIfChanged(m_incoming, status))
        Q_EMIT changed();
}

void PhoneStatusLineState::setLine(const std::optional<MobileCallingOptions::Line> &line)
{
    if (assignIfChanged(m_line, line))
        Q_EMIT changed();
}

void PhoneStatusLineState::setMicrophoneDenied(bool denied)
{
    if (assignIfChanged(m_microphoneDenied, denied))
        Q_EMIT changed();
}

void PhoneStatusLineState::setError(const std::optional<QString> &error)
{
    if (assignIfChanged(m_error, error))
        Q_EMIT changed();
}

void PhoneStatusLineState::setTurningOff(bool turningOff)
{
    if (assignIfChanged(m_turningOff, turningOff))
        Q_EMIT changed();
}

QString PhoneStatusLineState::callingAs() const
{
    return m_line ? Dialer::callingAsLine(*m_line) : QString();
}

QString PhoneStatusLineState::microphoneWarning() const
{
    return m_microphoneDenied ? PlatformWords::microphoneRefused() : QString();
}

QString PhoneStatusLineState::turnOffTitle() const
{
    return m_turningOff ? QStringLiteral("Turning off…") : QStringLiteral("Turn off");
}

void PhoneStatusLineState::turnOff()
{
    // The application holds the task: turning off takes the status line off screen at once.
    detach(runTurnOff());
}

QCoro::Task<> PhoneStatusLineState::runTurnOff()
{
    // A second press while the first is under way does nothing, nor does a press before a function
    // is set.
    if (m_turningOff || !m_turnOff)
        co_return;
    QPointer self(this);
    // A coroutine lambda reads its captures from the function object, so this copy must live
    // across the await, even if m_turnOff is replaced or this object is destroyed.
    const TurnOff turnOff = m_turnOff;
    setTurningOff(true);
    try {
        co_await turnOff();
    } catch (...) {
        // Not reported here: the coordinator shows what matters in its error line.
    }
    // Reached after success and failure alike, so the button gets its title back unless the status
    // line is gone.
    if (self)
        setTurningOff(false);
}

} // namespace ostrane
