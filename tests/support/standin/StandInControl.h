#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace ostrane::test {

class StandInCalls;

/// The stand-in's command socket: one line per connection ("call +14805550123 Ana", "hangup",
/// "changed contacts messages", "status"), answered with lines of text, the last "ok" or
/// "error: …". `ostrane-stand-in <command…>` is the client.
class StandInControl : public QObject
{
    Q_OBJECT

public:
    explicit StandInControl(StandInCalls &calls, QObject *parent = nullptr);

    /// Listens on the socket path. False when it could not.
    bool listen(const QString &path);

    /// Runs one command line and returns its answer.
    QStringList run(const QString &line);

    /// Sends one command to a running stand-in and returns its answer, or none when no
    /// stand-in answered.
    static std::optional<QStringList> send(const QString &path, const QStringList &command);

private:
    StandInCalls &m_calls;
    QLocalServer *m_server;
};

} // namespace ostrane::test
