#pragma once

#include "calling/device/CallingDeviceKeychain.h"
#include "calling/device/CallingDeviceRecord.h"
#include "calling/endpoint/MobileCallingOptions.h"
#include "coordinator/registration/Microphone.h"
#include "coordinator/registration/RegistrationContext.h"
#include "foundation/records/SessionRecord.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace ostrane {
class DeviceRecovery;
class KeychainStore;
class QuorvelSession;
} // namespace ostrane

namespace ostrane::coordinator {

/// This computer's registration as a calling endpoint: binding to the session, the account's
/// calling options, turning calling on and off, renewal, recovery after a refused credential,
/// and the microphone permission. Owned by the coordinator, which names every operation and
/// re-announces this part's changes under the same names. Work that waits compares
/// `setupVersion` or the session binding afterwards and drops a stale result. Main thread only.
///
/// Writing error, busy, microphone, setupVersion, refreshing or recovery with a value equal to
/// the current one tells nobody; writing options or device always announces.
class Registration final : public QObject
{
    Q_OBJECT

public:
    Registration(std::unique_ptr<RegistrationContext> context, KeychainStore &keychain, const QString &reverseDomain,
                 QObject *parent = nullptr);
    ~Registration() override;

    // ---- state --------------------------------------------------------------------------

    const std::optional<MobileCallingOptions> &options() const { return m_options; }
    const std::optional<CallingDeviceRecord> &device() const { return m_device; }
    const std::optional<QString> &error() const { return m_error; }
    bool busy() const { return m_busy; }
    Microphone microphone() const { return m_microphone; }
    QUuid setupVersion() const { return m_setupVersion; }
    bool refreshing() const { return m_refreshing; }
    const std::shared_ptr<DeviceRecovery> &recovery() const { return m_recovery; }
    CallingDeviceKeychain &keychain() { return m_keychain; }

    void setOptions(std::optional<MobileCallingOptions> options);
    void setDevice(std::optional<CallingDeviceRecord> device);
    void setError(std::optional<QString> error);
    void setBusy(bool busy);
    void setMicrophone(Microphone microphone);
    void setSetupVersion(QUuid version);
    void setRefreshing(bool refreshing);
    void setRecovery(std::shared_ptr<DeviceRecovery> recovery);

    // ---- operations ---------------------------------------------------------------------

    /// Binds to the session: installs its hooks, reads the registration, the microphone; the
    /// task finishes when the keychain has answered.
    QCoro::Task<> bind(QuorvelSession *session);
    /// Brings the calling state up to date with the server and the keychain; never throws.
    QCoro::Task<> refresh();
    /// Registers this computer for calling on the line.
    QCoro::Task<> turnOn(QString lineId, bool acknowledgeE911);
    /// Ends this computer's registration: on the server with its own credential, then here.
    QCoro::Task<> turnOff();
    /// After the session ended: stops everything at once, removes the registration later.
    void forgetDevice();
    /// Registers this computer again after its credential was refused; one for every caller.
    QCoro::Task<CallingDeviceRecord> recoverDevice();
    /// The same with nothing waiting for it: the registration's own state tells how it went.
    void recoverInBackground();
    /// Reads the microphone permission into `microphone`.
    void refreshMicrophone();
    /// The session's mobileExpiry hook: the registration's session expiry for that record.
    std::optional<QString> registrationExpiry(const SessionRecord &record) const;
    /// Delivers the stored quality reports of the registration.
    void startQualitySweep(const CallingDeviceRecord &record);
    /// The session's clock (the system's before binding).
    QDateTime now() const;
    /// This computer's installation id ("callingInstallationID" in the user defaults).
    static QString installationID();

Q_SIGNALS:
    void optionsChanged();
    void deviceChanged();
    void errorChanged();
    void busyChanged();
    void microphoneChanged();
    void setupVersionChanged();
    void refreshingChanged();
    void recoveryChanged();

private:
    /// The coordinator's session; none before binding.
    QuorvelSession *session() const;
    /// The session still holds a record with this binding.
    bool sessionBound(const QString &binding) const;
    QCoro::Task<> refreshRegistration(QString binding);
    QCoro::Task<> refreshFailed(QString binding, std::exception_ptr failure);
    bool lineUsable(const QString &lineId) const;
    QString lineRefusal() const;
    QCoro::Task<> registerLine(QString server, QString binding, QString lineId, bool acknowledgeE911);
    QCoro::Task<> undoRegistration(QString server, QString credential);
    void endAllCalls();
    static QCoro::Task<> removeInBackground(QPointer<Registration> self, QUuid version);
    static QCoro::Task<CallingDeviceRecord> recover(QPointer<Registration> self);
    static QCoro::Task<> recoverQuietly(QPointer<Registration> self);
    void recoveryFailed(const std::exception_ptr &failure);

    const std::unique_ptr<RegistrationContext> m_context;
    CallingDeviceKeychain m_keychain;
    std::optional<MobileCallingOptions> m_options;
    std::optional<CallingDeviceRecord> m_device;
    std::optional<QString> m_error;
    bool m_busy = false;
    Microphone m_microphone = Microphone::unknown;
    QUuid m_setupVersion = QUuid::createUuid();
    bool m_refreshing = false;
    std::shared_ptr<DeviceRecovery> m_recovery;
};

} // namespace ostrane::coordinator
