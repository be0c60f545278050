#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>
#include <QString>

namespace ostrane::test {

/// A stand-in of the login manager on a bus of the test's own (the private session bus the
/// tests run in): it owns org.freedesktop.login1, hands out inhibitors as the real one does
/// (the caller holds one end of a pipe; closing it releases the inhibitor) and announces sleep
/// and wake on request.
class StandInLogind : public QObject
{
    Q_OBJECT

public:
    struct Inhibitor {
        QString what;
        QString who;
        QString why;
        QString mode;
        int readEnd = -1;
    };

    StandInLogind();
    ~StandInLogind() override;

    /// Registers the service; false when the bus is missing or the name is taken.
    bool start();
    /// A client connection on the same bus, for the code under test.
    static QDBusConnection clientBus();

    /// Every inhibitor asked for, in order.
    const QList<Inhibitor> &inhibitors() const { return m_inhibitors; }
    /// How many inhibitors are still held by their callers.
    int held() const;
    /// Announces PrepareForSleep(starting).
    void prepareForSleep(bool starting);

    QDBusUnixFileDescriptor inhibit(const QString &what, const QString &who, const QString &why, const QString &mode);

private:
    QDBusConnection m_bus;
    QObject m_object;
    QList<Inhibitor> m_inhibitors;
};

} // namespace ostrane::test
