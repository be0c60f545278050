#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace ostrane::test {

/// The real application binary, started as a person starts it: a copy of the executable in a
/// folder of its own beside an `ostrane-bundle.json` that the test writes, so the app talks to
/// a stand-in server. The test's certificate authority is trusted the way Qt trusts any
/// authority on Linux: the process runs in a private mount namespace in which the system's
/// certificate folder holds that authority. The app's standard error is kept for waitForLog().
class AppProcess
{
public:
    /// binary: the built executable; bundle: the information keys to write beside the copy;
    /// caFile: a PEM authority to trust (empty: trust what the machine trusts).
    AppProcess(const QString &binary, const QJsonObject &bundle, const QString &caFile);
    ~AppProcess();

    /// False, with why() set, when the folder could not be prepared.
    bool isReady() const { return m_ready; }
    /// The folder of the copy: the executable, its libraries and modules, the bundle file.
    QString folder() const { return m_dir.path(); }
    QString why() const { return m_why; }

    /// Starts the copy with the given extra environment. Waits until it runs.
    bool start(const QStringList &environment = {});
    /// Ends the process (SIGTERM, then SIGKILL after a while).
    void stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    /// The running copy's process id (as this process sees it), or 0.
    qint64 processId() const { return m_process.processId(); }
    /// The exit code of a process that ended by itself.
    int exitCode() const { return m_process.exitCode(); }
    /// Whether the process ended by a signal it did not handle (a crash).
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    /// 97 or 98: this machine gives no private mount namespace (a container without user
    /// namespaces), so the authority cannot be trusted.
    static constexpr int kNoNamespaceExit = 97;

    /// Waits until the app's standard error holds needle (after `from`, a position of log()).
    /// The budget is counted both on the clock and in the processor time the app spends
    /// meanwhile; the wait fails when both have run out: a loaded machine that gives the app
    /// less of its processors makes the wait longer, not fail.
    /// An app that waits on something and spends nothing still fails after kWaitCeilingMs.
    bool waitForLog(const QString &needle, int budgetMs = 30000, qsizetype from = 0);
    QString log() const { return QString::fromUtf8(m_log); }
    /// The processor time the running copy has spent (all its threads), or -1.
    qint64 processorTimeMs() const;
    static constexpr int kWaitCeilingMs = 150000;

    /// The X window id of the app's top-level window titled `title`, or 0.
    quint64 findWindow(const QString &title, int timeoutMs = 15000) const;

private:
    bool prepareTrust(const QString &caFile);

    QTemporaryDir m_dir;
    QString m_executable;
    QString m_certificates;
    QProcess m_process;
    QByteArray m_log;
    bool m_ready = false;
    QString m_why;
};

} // namespace ostrane::test
