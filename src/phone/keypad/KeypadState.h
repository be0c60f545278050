#pragma once

#include "coordinator/MacCallCoordinator.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace ostrane {

/// What a keypad's host keeps for one call: the keys sent so far and how a key is sent (the
/// coordinator's touch tone on `callId`). The host makes it once and keeps it as long as it
/// shows that call, so reopening the keypad shows the earlier keys again; the keypad view only
/// reads it and reports presses. Main thread.
class KeypadState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// Sends the keys; none sends nothing.
    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    /// The call the keys go to.
    Q_PROPERTY(QString callId READ callId WRITE setCallId NOTIFY callIdChanged)
    /// The keys sent so far, oldest first.
    Q_PROPERTY(QString sent READ sent NOTIFY sentChanged)
    /// What the sent line shows: the keys, or one space while there are none (so the line keeps
    /// its height).
    Q_PROPERTY(QString sentLine READ sentLine NOTIFY sentChanged)
    /// The twelve keys in display order.
    Q_PROPERTY(QStringList keys READ keys CONSTANT)

public:
    /// Sends one key for the host's call.
    using Send = std::function<void(const QString &key)>;

    explicit KeypadState(QObject *parent = nullptr);

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    QString callId() const { return m_callId; }
    void setCallId(const QString &callId);
    /// Replaces the coordinator's sending (a host that sends its keys another way).
    void setSend(Send send) { m_send = std::move(send); }

    QString sent() const { return m_sent; }
    QString sentLine() const;
    static QStringList keys();

    /// A click on a key: appends it to the sent keys, then sends it.
    Q_INVOKABLE void press(const QString &key);
    /// A key press typed on the keyboard, with the characters it makes: taken (appended and
    /// sent, true) when they are keypad characters and the press is not an auto-repeat;
    /// anything else is left to the rest of the window (false).
    Q_INVOKABLE bool type(const QString &text, bool autoRepeat);

Q_SIGNALS:
    void coordinatorChanged();
    void callIdChanged();
    void sentChanged();

private:
    QPointer<MacCallCoordinator> m_coordinator;
    QString m_callId;
    QString m_sent;
    Send m_send;
};

} // namespace ostrane
