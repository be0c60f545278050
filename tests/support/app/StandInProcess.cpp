/*
 * Runs the program as a child process and collects its output as whole lines, from which the waits
 * learn what it did. Output reaches read() by a signal while the event loop runs or a wait on the
 * process is under way. command() runs the same binary a second time on the same folder, as a
 * client of the first.
 */
#include "support/app/StandInProcess.h"

#include "support/app/ProcessStop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>

namespace ostrane::test {

StandInProcess::StandInProcess(const QString &binary)
    : m_binary(binary)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { read(); });
}

StandInProcess::~StandInProcess()
{
    stopProcess(m_process);
}

bool StandInProcess::start(const QStringList &options)
{
    // Lines of an earlier run stay in m_lines. Searching from here keeps an old "ready" from
    // passing for the new one after kill().
    const qsizetype from = m_lines.size();
    m_process.start(m_binary, QStringList{QStringLiteral("--folder"), m_dir.path(), QStringLiteral("serve")} + options);
    return m_process.waitForStarted(15000) && waitForLine(QStringLiteral("ready"), 30000, from) >= 0;
}

void StandInProcess::kill()
{
    m_process.kill();
    m_process.waitForFinished(5000);
    read();
}

QJsonObject StandInProcess::bundle() const
{
    QFile file(m_dir.filePath(QStringLiteral("ostrane-bundle.json")));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

QStringList StandInProcess::command(const QStringList &arguments)
{
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(m_binary, QStringList{QStringLiteral("--folder"), m_dir.path()} + arguments);
    // The stand-in answers on this thread's event loop: keep reading its output meanwhile.
    const QDeadlineTimer deadline(15000);
    while (!client.waitForFinished(50) && !deadline.hasExpired())
        QCoreApplication::processEvents();
    // A client that used up its 15 s yields what it printed until then.
    return QString::fromUtf8(client.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

qsizetype StandInProcess::waitForLine(const QString &prefix, int timeoutMs, qsizetype from)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        // The lines are searched before the deadline is checked, so one that has already come is
        // found even with a timeout of 0.
        for (qsizetype i = from; i < m_lines.size(); ++i) {
            if (m_lines.at(i).startsWith(prefix))
                return i;
        }
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        m_process.waitForReadyRead(50);
    }
}

void StandInProcess::read()
{
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    // A piece without its newline waits in m_pending: "rea" and then "dy\n" become the one line
    // "ready". Decoding only whole lines also keeps a multi-byte character from being cut in two.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_pending.left(end)));
        m_pending.remove(0, end + 1);
    }
}

} // namespace ostrane::test
