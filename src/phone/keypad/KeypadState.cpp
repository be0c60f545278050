/*
 * Records the keys pressed during a call and passes each press on. Clicks enter through press;
 * typed characters pass the filter in type first and then take the same path. A send function set
 * by the host takes precedence over the coordinator.
 */
#include "phone/keypad/KeypadState.h"

namespace ostrane {

KeypadState::KeypadState(QObject *parent)
    : QObject(parent)
{
}

void KeypadState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (m_coordinator == coordinator)
        return;
    m_coordinator = coordinator;
    Q_EMIT coordinatorChanged();
}

void KeypadState::setCallId(const QString &callId)
{
    if (m_callId == callId)
        return;
    m_callId = callId;
    Q_EMIT callIdChanged();
}

QString KeypadState::sentLine() const
{
    return m_sent.isEmpty() ? QStringLiteral(" ") : m_sent;
}

QStringList KeypadState::keys()
{
    return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
            QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
            QStringLiteral("9"), QStringLiteral("*"), QStringLiteral("0"), QStringLiteral("#")};
}

void KeypadState::press(const QString &key)
{
    // The key is recorded before sending and stays recorded even when nothing can send it.
    m_sent += key;
    Q_EMIT sentChanged();
    // The host's own function needs no call id; only the coordinator does.
    if (m_send)
        m_send(key);
    else if (m_coordinator && !m_callId.isEmpty())
        m_coordinator->sendDigit(m_callId, key);
}

bool KeypadState::type(const QString &text, bool autoRepeat)
{
    static const QString keypadCharacters = QStringLiteral("0123456789*#");
    // Empty text needs its own test because all_of is true for an empty range.
    if (autoRepeat || text.isEmpty())
        return false;
    if (!std::all_of(text.cbegin(), text.cend(), [](QChar c) { return keypadCharacters.contains(c); }))
        return false;
    press(text);
    return true;
}

} // namespace ostrane
