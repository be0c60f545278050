#pragma once

#include <QDBusContext>
#include <QDBusVariant>
#include <QHash>
#include <QObject>

namespace ostrane::test {

/// A stand-in XDG settings portal on the test run's private session bus, under a name of its
/// own (`service()`). Read answers what `set` stored, wrapped once (or twice, as older portals
/// do, with `wrapTwice`), and fails with the portal's NotFound error for anything else;
/// `announce` stores a value and sends SettingChanged.
class SettingsPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    SettingsPortal();
    ~SettingsPortal() override;

    QString service() const { return m_service; }
    bool registered() const { return m_registered; }

    void set(const QString &nameSpace, const QString &key, const QVariant &value);
    bool announce(const QString &nameSpace, const QString &key, const QVariant &value);
    bool wrapTwice = false;

    /// A D-Bus structure of three doubles, as the accent colour is sent.
    static QVariant colour(double red, double green, double blue);

public Q_SLOTS:
    QDBusVariant Read(const QString &nameSpace, const QString &key);

Q_SIGNALS:
    void SettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    QString m_service;
    bool m_registered = false;
    QHash<QString, QVariant> m_values;
};

} // namespace ostrane::test
