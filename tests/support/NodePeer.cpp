/*
 * Runs the peer.mjs of a chosen folder under Node and exchanges lines of JSON with it. The
 * constructor only fixes the folder and the wiring; start() launches the process, after which
 * send() writes commands and readLines() collects events as output signals come in. Events are
 * kept for the life of the object, so events() and find() also see those of earlier steps.
 */
#include "support/NodePeer.h"

#include "support/BuildPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

namespace ostrane::test {

namespace {

QString peerDirectory(const QString &folder)
{
    return sourcePath(QStringLiteral("tests/support/") + folder);
}

} // namespace

NodePeer::NodePeer(const QString &folder, const QString &package, QObject *parent)
    : QObject(parent)
    , m_package(package)
{
    // Set before the start because both the relative script name and the package check in
    // unavailableReason() depend on it.
    m_process.setWorkingDirectory(peerDirectory(folder));
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &NodePeer::readLines);
    connect(&m_process, &QProcess::readyReadStandardError, this,
            [this] { m_errors += m_process.readAllStandardError(); });
}

NodePeer::~NodePeer()
{
    // Disconnecting comes first: m_buffer, m_errors and m_events are destroyed before m_process,
    // and no slot may touch them after that.
    m_process.disconnect(this);
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString NodePeer::unavailableReason() const
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        return QStringLiteral("Node is not installed: run scripts/install-dependencies.sh");
    // Looks for the package's own manifest rather than just node_modules, so a folder where only
    // other packages are installed still counts as not installed.
    if (!QFileInfo::exists(m_process.workingDirectory() + QStringLiteral("/node_modules/") + m_package
                           + QStringLiteral("/package.json")))
        return QStringLiteral("the JavaScript peer is not installed: run scripts/install-dependencies.sh");
    return {};
}

bool NodePeer::start(const QStringList &arguments)
{
    m_process.start(QStringLiteral("node"), QStringList{QStringLiteral("peer.mjs")} + arguments);
    // True means only that the process was launched; a script that fails later shows up in
    // errors().
    return m_process.waitForStarted(10000);
}

void NodePeer::send(const QJsonObject &command)
{
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
}

void NodePeer::readLines()
{
    m_buffer += m_process.readAllStandardOutput();
    qsizetype end;
    // For a chunk holding one full line and half of the next, the loop appends one event and
    // leaves the half in m_buffer for the next signal.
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

QList<QJsonObject> NodePeer::events(const QString &kind) const
{
    QList<QJsonObject> out;
    for (const QJsonObject &event : m_events) {
        if (event.value(u"event").toString() == kind)
            out.append(event);
    }
    return out;
}

QJsonObject NodePeer::find(const QString &kind, const std::function<bool(const QJsonObject &)> &match) const
{
    for (const QJsonObject &event : m_events) {
        if (event.value(u"event").toString() == kind && (!match || match(event)))
            return event;
    }
    return {};
}

} // namespace ostrane::test
