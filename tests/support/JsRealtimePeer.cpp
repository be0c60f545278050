/*
 * Runs a Node script as a child process and talks to it in lines of JSON. Commands go to its
 * standard input through send(); its output is cut into lines by readLines() and kept as a growing
 * list, which events() and find() search without removing anything. Output arrives through process
 * signals, so a test must call start() first and let the event loop run before it looks for an
 * event.
 */
#include "support/JsRealtimePeer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

namespace ostrane::test {

namespace {

QString peerDirectory()
{
    return qEnvironmentVariable("OSTRANE_TEST_SOURCE_DIR") + QStringLiteral("/tests/support/realtime-peer");
}

} // namespace

JsRealtimePeer::JsRealtimePeer(QObject *parent)
    : QObject(parent)
{
    m_process.setWorkingDirectory(peerDirectory());
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &JsRealtimePeer::readLines);
    connect(&m_process, &QProcess::readyReadStandardError, this,
            [this] { m_errors += m_process.readAllStandardError(); });
}

JsRealtimePeer::~JsRealtimePeer()
{
    // The buffers are declared after m_process and so destroyed before it; cutting the connections
    // first keeps late output from reaching them. Waiting after the kill lets the process end
    // before its QProcess goes.
    m_process.disconnect(this);
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString JsRealtimePeer::unavailableReason()
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        return QStringLiteral("Node is not installed: run scripts/install-dependencies.sh");
    if (!QFileInfo::exists(peerDirectory() + QStringLiteral("/node_modules/ably/package.json")))
        return QStringLiteral("the JavaScript peer is not installed: run scripts/install-dependencies.sh");
    return {};
}

bool JsRealtimePeer::start(quint16 port, const QString &channel)
{
    // The script name is relative and resolves through the working directory set in the
    // constructor.
    m_process.start(QStringLiteral("node"), {QStringLiteral("peer.mjs"), QString::number(port), channel});
    return m_process.waitForStarted(10000);
}

void JsRealtimePeer::send(const QJsonObject &command)
{
    // Compact JSON holds no line breaks, so the added one marks the end of the command.
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
}

void JsRealtimePeer::readLines()
{
    m_buffer += m_process.readAllStandardOutput();
    qsizetype end;
    // One read may bring several lines or part of one; an unfinished tail stays in m_buffer until
    // its line break comes.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            m_events.append(document.object());
        else
            m_errors += "unreadable line: " + line + '\n';
    }
}

QList<QJsonObject> JsRealtimePeer::events(const QString &kind) const
{
    QList<QJsonObject> out;
    for (const QJsonObject &event : m_events) {
        if (event.value(u"event").toString() == kind)
            out.append(event);
    }
    return out;
}

QJsonObject JsRealtimePeer::find(const QString &kind, const std::function<bool(const QJsonObject &)> &match) const
{
    for (const QJsonObject &event : m_events) {
        // An empty match function accepts the first event of the kind.
        if (event.value(u"event").toString() == kind && (!match || match(event)))
            return event;
    }
    return {};
}

} // namespace ostrane::test
