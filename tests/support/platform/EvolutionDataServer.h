#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace ostrane::test {

/// A real Evolution Data Server on the test run's private session bus: its source registry and
/// address-book factory, started with a home folder of their own (so they read and write
/// nothing of the machine's), and a client connection of the test's own that writes the
/// built-in "Personal" address book (uid "system-address-book") as another program would.
/// Stops both on destruction. started() is false when the service is not installed or did
/// not come up.
class EvolutionDataServer
{
public:
    EvolutionDataServer();
    ~EvolutionDataServer();

    bool started() const { return m_started; }
    /// Adds contacts given as vCards; their UIDs, as the book gave them.
    QStringList create(const QStringList &vcards);
    /// Replaces contacts (vCards that carry their UID).
    bool modify(const QStringList &vcards);

private:
    bool startProcess(QProcess &process, const QString &program, const QString &busName);
    bool openBook();

    QTemporaryDir m_home;
    QProcess m_registry;
    QProcess m_factory;
    QDBusConnection m_client;
    QString m_bookService;
    QString m_bookPath;
    bool m_started = false;
};

} // namespace ostrane::test
