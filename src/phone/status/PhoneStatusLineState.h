#pragma once

#include "calling/endpoint/MobileCallingOptions.h"

#include "coordinator/MacCallCoordinator.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ostrane {

/// The status line over the dial field while calling is on: the incoming-call status, the line
/// this computer calls as, the microphone warning, the coordinator's error, and the turn-off with its
/// busy title. Main thread.
class PhoneStatusLineState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// Followed for everything the line shows; turns calling off.
    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    /// Empty when there is none.
    Q_PROPERTY(QString incoming READ incoming NOTIFY changed)
    /// Empty when this computer's line is not known.
    Q_PROPERTY(QString callingAs READ callingAs NOTIFY changed)
    /// The amber sentence while the microphone is denied; empty otherwise.
    Q_PROPERTY(QString microphoneWarning READ microphoneWarning NOTIFY changed)
    /// The red line; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool turningOff READ turningOff NOTIFY changed)
    Q_PROPERTY(QString turnOffTitle READ turnOffTitle NOTIFY changed)

public:
    using TurnOff = std::function<QCoro::Task<>()>;

    explicit PhoneStatusLineState(QObject *parent = nullptr);

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);

    void setIncoming(const std::optional<QString> &status);
    void setLine(const std::optional<MobileCallingOptions::Line> &line);
    void setMicrophoneDenied(bool denied);
    void setError(const std::optional<QString> &error);
    void setTurnOff(TurnOff turnOff) { m_turnOff = std::move(turnOff); }

    QString incoming() const { return m_incoming.value_or(QString()); }
    QString callingAs() const;
    QString microphoneWarning() const;
    QString error() const { return m_error.value_or(QString()); }
    bool turningOff() const { return m_turningOff; }
    QString turnOffTitle() const;

    /// "Turn off": no confirmation; the title says "Turning off…" until the coordinator is done.
    Q_INVOKABLE void turnOff();
    /// The turn-off; awaited by tests.
    QCoro::Task<> runTurnOff();

Q_SIGNALS:
    void coordinatorChanged();
    void changed();

private:
    void setTurningOff(bool turningOff);
    void readCoordinator();

    QPointer<MacCallCoordinator> m_coordinator;
    std::optional<QString> m_incoming;
    std::optional<MobileCallingOptions::Line> m_line;
    bool m_microphoneDenied = false;
    std::optional<QString> m_error;
    bool m_turningOff = false;
    TurnOff m_turnOff;
};

} // namespace ostrane
