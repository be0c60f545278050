#pragma once

#include <QDBusVirtualObject>
#include <QStringList>

namespace ostrane::test {

/// A Secret Service that never answers, on the test run's private session bus under a name of
/// its own (`service()`): it takes every call to its objects, notes the method's name and sends
/// no reply, as a hung keyring daemon does. While it exists, SECRET_SERVICE_BUS_NAME points the
/// process's new connections to the Secret Service at it.
class SilentSecretService : public QDBusVirtualObject
{
    Q_OBJECT

public:
    SilentSecretService();
    ~SilentSecretService() override;

    QString service() const { return m_service; }
    bool registered() const { return m_registered; }
    /// The methods called so far, in order ("org.freedesktop.DBus.Properties.GetAll" …).
    const QStringList &calls() const { return m_calls; }

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

Q_SIGNALS:
    void called();

private:
    QString m_service;
    bool m_registered = false;
    QStringList m_calls;
};

} // namespace ostrane::test
