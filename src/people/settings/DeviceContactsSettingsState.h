#pragma once

#include "contacts/device/DeviceContacts.h"
#include "foundation/session/QuorvelSession.h"
#include "ui/toasts/MacToasts.h"
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

namespace ostrane {

/// The "Contacts" group of the Settings page and its explainer sheet: whether names from the
/// desktop's address book are on, how many cards were read, and the switch's steps. Where no
/// address book service runs, the group says so and offers no switch. Main thread.
class DeviceContactsSettingsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::DeviceContacts *device READ device WRITE setDevice NOTIFY changed)
    Q_PROPERTY(ostrane::MacToasts *toasts MEMBER m_toasts NOTIFY changed)
    Q_PROPERTY(ostrane::QuorvelSession *session MEMBER m_session NOTIFY changed)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(bool on READ on NOTIFY changed)
    Q_PROPERTY(QString readLine READ readLine NOTIFY changed)
    Q_PROPERTY(QString privacyNote READ privacyNote NOTIFY changed)
    Q_PROPERTY(QString lockDetail READ lockDetail NOTIFY changed)
    Q_PROPERTY(bool explaining READ explaining NOTIFY explainingChanged)

public:
    using QObject::QObject;

    DeviceContacts *device() const { return m_device; }
    void setDevice(DeviceContacts *device);
    bool available() const;
    bool on() const;
    QString readLine() const;
    QString privacyNote() const;
    QString lockDetail() const;
    bool explaining() const { return m_explaining; }

    /// The switch was flipped: off clears the names; on opens the explainer.
    Q_INVOKABLE void toggle(bool wanted);
    /// The explainer's "Continue": turns the names on, closes the sheet, says so.
    Q_INVOKABLE void turnOn();
    Q_INVOKABLE void closeExplainer();

Q_SIGNALS:
    void changed();
    void explainingChanged();

private:
    QString audienceWord() const;

    QPointer<DeviceContacts> m_device;
    QPointer<MacToasts> m_toasts;
    QPointer<QuorvelSession> m_session;
    bool m_explaining = false;
};

} // namespace ostrane
