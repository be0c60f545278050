#pragma once

#include "calling/audio/AudioDevices.h"
#include "coordinator/MacCallCoordinator.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

/// The audio devices popover of a call for one showing: the device lists as the media engine
/// reports them, read when the popover is shown, again whenever the coordinator hears that the
/// system's devices changed, and after every choice, so the pickers show the device the
/// engine really took. Made anew for every showing. Main thread.
class AudioDevicesState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// Moves the calls to the chosen devices; followed for its device changes.
    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    /// The lists have been read once.
    Q_PROPERTY(bool loaded READ loaded NOTIFY devicesChanged)
    Q_PROPERTY(QVariantList inputChoices READ inputChoices NOTIFY devicesChanged)
    Q_PROPERTY(QVariantList outputChoices READ outputChoices NOTIFY devicesChanged)
    /// The pop-up values of the devices in use: an id, or "" for the system default.
    Q_PROPERTY(QString input READ input NOTIFY devicesChanged)
    Q_PROPERTY(QString output READ output NOTIFY devicesChanged)

public:
    explicit AudioDevicesState(QObject *parent = nullptr);

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);

    const std::optional<AudioDevices> &devices() const { return m_devices; }
    bool loaded() const { return m_devices.has_value(); }
    QVariantList inputChoices() const;
    QVariantList outputChoices() const;
    QString input() const;
    QString output() const;

    /// The popover appeared: the lists are read once control returns to the event loop, and
    /// from then on after every device change the coordinator reports.
    Q_INVOKABLE void show();
    /// Reads the lists now and keeps them.
    void read();
    /// A picker's choice (a device id, "" for the system default): every live call moves to
    /// it, then the lists are read again.
    Q_INVOKABLE void chooseMicrophone(const QString &value);
    Q_INVOKABLE void chooseSpeaker(const QString &value);

Q_SIGNALS:
    void coordinatorChanged();
    void devicesChanged();

private:
    QPointer<MacCallCoordinator> m_coordinator;
    std::optional<AudioDevices> m_devices;
    bool m_shown = false;
};

} // namespace ostrane
