#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

namespace ostrane {

/// The machine's low-power mode and thermal state, as far as the desktop tells them: the power
/// profiles daemon on the system bus. Low-power mode is its "power-saver" profile; the thermal
/// state is nominal, fair when the daemon holds performance back for another reason, and
/// serious when it does so because the machine runs hot. Without the daemon, low-power mode is
/// off and there is no thermal state. Values arrive asynchronously; changed() announces each.
class PowerState final : public QObject
{
    Q_OBJECT

public:
    explicit PowerState(QObject *parent = nullptr);
    /// Reads the daemon on a given bus (tests run a stand-in on their session bus).
    explicit PowerState(const QDBusConnection &bus, QObject *parent = nullptr);

    bool lowPowerMode() const { return m_lowPower; }
    /// Thermal level 0 (nominal) to 3 (critical); none when the desktop offers none.
    std::optional<int> thermalLevel() const { return m_thermal; }

Q_SIGNALS:
    /// The power state or the thermal state may have changed.
    void changed();

private Q_SLOTS:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void readAll(int candidate);
    void apply(const QVariantMap &properties);

    QDBusConnection m_bus;
    QString m_service;
    bool m_lowPower = false;
    std::optional<int> m_thermal;
};

} // namespace ostrane
