/*
 * Runs the app under test from a folder of its own, with a bundle file beside it, and gathers what
 * it prints. The constructor lays out the folder and records in m_ready and m_why whether that
 * worked; start() launches the copy and stop() or the destructor ends it. When an authority's file
 * is given, start() puts the child into its own namespaces, where the prepared folder covers
 * /etc/ssl/certs for that child alone. Both output channels flow into m_log, which waitForLog()
 * searches while it keeps events running.
 */
#include "support/app/AppProcess.h"

#include "support/app/ProcessStop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace ostrane::test {

namespace {

// Runs in the child between fork and exec: only plain system calls.
void writeAll(const char *path, const char *text, size_t length)
{
    const int fd = ::open(path, O_WRONLY);
    // The kernel takes an id map in a single write, so a partial write counts as a failure too.
    // _exit() leaves without running the exit handlers copied from the test process.
    if (fd < 0 || ::write(fd, text, length) != ssize_t(length))
        ::_exit(AppProcess::kNoNamespaceExit);
    ::close(fd);
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that is missing, hangs, crashes or exits with an error gives an empty string, just
    // like one that prints nothing; callers treat both as "no answer".
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

AppProcess::AppProcess(const QString &binary, const QJsonObject &bundle, const QString &caFile)
{
    m_executable = m_dir.filePath(QFileInfo(binary).fileName());
    // A hard link where the file system allows it: the sanitizer build is large.
    if (::link(QFile::encodeName(binary).constData(), QFile::encodeName(m_executable).constData()) != 0
        && !QFile::copy(binary, m_executable)) {
        m_why = QStringLiteral("cannot copy %1").arg(binary);
        return;
    }
    // The app loads its modules from beside itself.
    const QDir programs = QFileInfo(binary).dir();
    for (const QString &name : programs.entryList({QStringLiteral("*.so")}, QDir::Files)) {
        const QString module = programs.filePath(name);
        const QString copy = m_dir.filePath(name);
        if (::link(QFile::encodeName(module).constData(), QFile::encodeName(copy).constData()) != 0
            && !QFile::copy(module, copy)) {
            m_why = QStringLiteral("cannot copy %1").arg(module);
            return;
        }
    }
    QFile file(m_dir.filePath(QStringLiteral("ostrane-bundle.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(bundle).toJson()) < 0) {
        m_why = QStringLiteral("cannot write the bundle file");
        return;
    }
    file.close();
    // Without an authority m_certificates stays empty, which later tells start() to leave out the
    // namespaces.
    m_ready = caFile.isEmpty() || prepareTrust(caFile);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Reading takes place in these handlers, so m_log grows only while events or the process are
    // being waited on. The two channels are joined in the order they are read.
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                     [this] { m_log += m_process.readAllStandardError(); });
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                     [this] { m_log += m_process.readAllStandardOutput(); });
}

AppProcess::~AppProcess()
{
    // The body runs before the members are destroyed, so the app has been stopped before its
    // folder goes.
    stop();
}

bool AppProcess::prepareTrust(const QString &caFile)
{
    // OpenSSL finds an authority in a folder by its subject hash: "<hash>.0".
    m_certificates = m_dir.filePath(QStringLiteral("certificates"));
    // For a hash of 1a2b3c4d the authority ends up as certificates/1a2b3c4d.0.
    const QString hash =
        run(QStringLiteral("openssl"),
            {QStringLiteral("x509"), QStringLiteral("-hash"), QStringLiteral("-noout"), QStringLiteral("-in"), caFile});
    if (hash.isEmpty() || !QDir().mkpath(m_certificates)
        || !QFile::copy(caFile, m_certificates + u'/' + hash + QStringLiteral(".0"))) {
        m_why = QStringLiteral("cannot prepare the certificate folder");
        return false;
    }
    return true;
}

bool AppProcess::start(const QStringList &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the first equals sign separates, so "A=b=c" sets A to "b=c". An entry replaces an
    // inherited variable of the same name.
    for (const QString &entry : environment)
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    m_process.setProcessEnvironment(env);
    m_process.setProgram(m_executable);
    m_process.setWorkingDirectory(m_dir.path());
    if (!m_certificates.isEmpty()) {
        const QByteArray folder = QFile::encodeName(m_certificates);
        char uidMap[64];
        char gidMap[64];
        // Formatted before the fork, because the child may make only plain system calls. User 1000
        // gives "1000 1000 1": the id inside, the id outside, and a range of one.
        const int uidLength = std::snprintf(uidMap, sizeof uidMap, "%u %u 1\n", ::getuid(), ::getuid());
        const int gidLength = std::snprintf(gidMap, sizeof gidMap, "%u %u 1\n", ::getgid(), ::getgid());
        const std::string uids(uidMap, size_t(uidLength));
        const std::string gids(gidMap, size_t(gidLength));
        // The same ids inside as outside, so the session bus and the secret store still know us.
        m_process.setChildProcessModifier([folder, uids, gids] {
            // The new user namespace grants the right to mount without being root, and the new
            // mount namespace keeps that mount from the rest of the system.
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                ::_exit(kNoNamespaceExit);
            // Has to come before the gid map: the kernel refuses that map from an unprivileged
            // process until setgroups is denied.
            writeAll("/proc/self/setgroups", "deny", 4);
            writeAll("/proc/self/uid_map", uids.data(), uids.size());
            writeAll("/proc/self/gid_map", gids.data(), gids.size());
            // A different exit code tells a failed mount from a failed namespace.
            if (::mount(folder.constData(), "/etc/ssl/certs", nullptr, MS_BIND, nullptr) != 0)
                ::_exit(kNoNamespaceExit + 1);
        });
    }
    // Each start begins an empty log, so a `from` position taken before a restart no longer
    // applies.
    m_log.clear();
    m_process.start();
    return m_process.waitForStarted(15000);
}

void AppProcess::stop()
{
    stopProcess(m_process);
}

// Measures patience by the processor time the app has used, so a slow or crowded machine does not
// fail a test early. With a budget of 5000 ms, an app that has used 1200 ms when five seconds are
// over is given more time, until it has used over 5000 ms or the ceiling is reached. `from` is a
// byte position in m_log, with which a caller can pass over earlier matches.
bool AppProcess::waitForLog(const QString &needle, int budgetMs, qsizetype from)
{
    const QDeadlineTimer budget(budgetMs);
    const QDeadlineTimer ceiling(std::max(budgetMs, kWaitCeilingMs));
    const QByteArray bytes = needle.toUtf8();
    const qint64 spentBefore = processorTimeMs();
    while (!ceiling.hasExpired()) {
        if (m_log.indexOf(bytes, from) >= 0)
            return true;
        if (m_process.state() == QProcess::NotRunning)
            return false;
        const qint64 spent = processorTimeMs();
        // Never sooner than the budget on the clock: an app busy on several threads spends
        // processor time faster than the clock runs.
        if (budget.hasExpired() && spent >= 0 && spentBefore >= 0 && spent - spentBefore > budgetMs)
            break;
        // Timers and sockets of the test process itself need these turns, or whatever the app is
        // waiting for from this process would stall.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        m_process.waitForReadyRead(50);
    }
    // One last look, as the final round may have brought the text in.
    if (m_log.indexOf(bytes, from) >= 0)
        return true;
    m_log += QStringLiteral("[the test stopped waiting for \"%1\" after the app spent %2 ms of processor time]\n")
                 .arg(needle)
                 .arg(processorTimeMs() - spentBefore)
                 .toUtf8();
    return false;
}

qint64 AppProcess::processorTimeMs() const
{
    if (m_process.state() != QProcess::Running)
        return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The command name in brackets may hold spaces: the fields are counted after its end.
    const QByteArray line = stat.readAll();
    // The first field after the bracket is number 3 of the line, so field 14 has index 11. The
    // last bracket is sought because the name may contain one itself.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    constexpr int kUserTime = 11; // utime, then stime: fields 14 and 15 of the whole line
    if (fields.size() <= kUserTime + 1)
        return -1;
    const qint64 ticks = fields.at(kUserTime).toLongLong() + fields.at(kUserTime + 1).toLongLong();
    // Multiplied before dividing to keep the fraction: 250 ticks at 100 a second are 2500 ms.
    return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
}

quint64 AppProcess::findWindow(const QString &title, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QString pid = QString::number(m_process.processId());
        // xdotool reads the name as a regular expression: the anchors demand the whole title, and
        // special characters in `title` act as a pattern.
        const QStringList ids = run(QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                     pid, QStringLiteral("--name"), u'^' + title + u'$'})
                                    .split(u'\n', Qt::SkipEmptyParts);
        // When several windows fit, the last one listed is taken.
        if (!ids.isEmpty())
            return ids.constLast().toULongLong();
        QThread::msleep(100);
    }
    // Zero stands for no window; a timeout of 0 ends here without a single search.
    return 0;
}

} // namespace ostrane::test
