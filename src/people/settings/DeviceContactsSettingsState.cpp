/*
 * Turns the state of an address book service into the texts and the switch of a settings group.
 * Changes of the device are passed on as one signal, after which everything is read again.
 * Switching off acts at once, but switching on takes two steps: toggle only raises the explaining
 * flag, and turnOn then asks the device and lowers the flag once it has finished.
 */
#include "people/settings/DeviceContactsSettingsState.h"

#include "contacts/device/DeviceContacts.h"
#include "foundation/core/Follow.h"
#include "foundation/session/QuorvelSession.h"
#include "ui/toasts/MacToasts.h"

namespace ostrane {

void DeviceContactsSettingsState::setDevice(DeviceContacts *device)
{
    if (!follow(m_device, device, this, &DeviceContactsSettingsState::changed, &DeviceContacts::enabledChanged,
                &DeviceContacts::statusChanged, &DeviceContacts::loadedChanged, &DeviceContacts::peopleChanged))
        return;
    Q_EMIT changed();
}

bool DeviceContactsSettingsState::available() const
{
    return m_device && m_device->status() == DeviceContacts::Status::Authorized;
}

bool DeviceContactsSettingsState::on() const
{
    // The stored wish alone is not enough: if access is withdrawn while enabled() stays true, the
    // switch reads off.
    return available() && m_device->enabled();
}

QString DeviceContactsSettingsState::readLine() const
{
    if (!on())
        return {};
    if (!m_device->loaded())
        return u"Reading your contacts…"_qs;
    const int count = m_device->peopleCount();
    // Only 1 takes the singular; 0 gives "0 contacts with phone numbers."
    return count == 1 ? u"1 contact with a phone number."_qs
                      : QString::number(count) + u" contacts with phone numbers."_qs;
}

QString DeviceContactsSettingsState::audienceWord() const
{
    const QuorvelUser *user = signedInUser(m_session);
    if (user && user->tenant.kind == AccountKind::business)
        return user->tenant.name;
    // Also reached when nobody is signed in, so the sentences built on this word stay whole.
    return u"your household"_qs;
}

QString DeviceContactsSettingsState::privacyNote() const
{
    return u"Only you see these. They’re never sent to "_qs + audienceWord()
        + u", Support or the shared contacts. Turning this off clears them from the app."_qs;
}

QString DeviceContactsSettingsState::lockDetail() const
{
    return u"Names are matched here and never sent to "_qs + audienceWord() + u", Support or the shared contacts."_qs;
}

void DeviceContactsSettingsState::toggle(bool wanted)
{
    if (!m_device || !available())
        return;
    if (!wanted) {
        m_device->turnOff();
        if (m_toasts)
            m_toasts->show(u"Turned off. Names from your contacts were cleared from this app."_qs, false);
        return;
    }
    // Nothing is turned on yet, so closing the explainer leaves the names off.
    m_explaining = true;
    Q_EMIT explainingChanged();
}

void DeviceContactsSettingsState::turnOn()
{
    if (!m_device)
        return;
    QPointer self(this);
    QPointer<MacToasts> toasts = m_toasts;
    QPointer<DeviceContacts> device = m_device;
    // The device is the context, not this object, so the toast still comes if the page was closed
    // during the wait. The pointers are weak because each object may be gone by then.
    QCoro::connect(device->turnOn(), device.data(), [self, toasts, device] {
        if (self)
            self->closeExplainer();
        // The request can end without access, so the state is asked again; the sheet closes either
        // way.
        if (toasts && device && device->enabled() && device->status() == DeviceContacts::Status::Authorized)
            toasts->show(u"Calls now show names from your contacts."_qs, false);
    });
}

void DeviceContactsSettingsState::closeExplainer()
{
    if (!m_explaining)
        return;
    m_explaining = false;
    Q_EMIT explainingChanged();
}

} // namespace ostrane
