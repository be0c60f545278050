#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace ostrane::test {

/// The stand-in provider program (`ostrane-stand-in serve`) run as a person runs it, in a folder
/// of its own: the bundle file and authority it writes there, the lines it prints (every request,
/// every call event), and its command line (`ostrane-stand-in call +1…`) as the way to act on it.
class StandInProcess
{
public:
    explicit StandInProcess(const QString &binary);
    ~StandInProcess();

    /// Starts it with the options of `serve` ("--busy"; "--restart" after kill(), to come back on
    /// the same addresses) and waits for "ready". False, with output() telling why, when it did
    /// not start.
    bool start(const QStringList &options = {});
    /// Ends it at once, as a server that is killed ends: no connection is closed in order.
    void kill();
    /// The bundle file it wrote for a copy of the app that talks to it.
    QJsonObject bundle() const;
    /// The PEM authority that copy must trust.
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }

    /// Runs `ostrane-stand-in <command…>` against it; its output lines ("ok" last on success).
    QStringList command(const QStringList &arguments);
    /// Waits until a line of its output starts with prefix (after line number `from`); returns
    /// that line's number, or -1.
    qsizetype waitForLine(const QString &prefix, int timeoutMs = 30000, qsizetype from = 0);
    /// Its output so far, one entry a line.
    QStringList lines() const { return m_lines; }
    QString output() const { return m_lines.join(u'\n'); }

private:
    void read();

    QString m_binary;
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
};

} // namespace ostrane::test
