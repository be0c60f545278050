#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace ostrane::test {

class StandInAccount;
class StandInCalls;

/// The stand-in's command socket: one line per connection ("call +14805550123 Ana", "storm 200
/// 10" (200 calls offered over 10 s), "hangup",
/// "changed contacts messages", "status", "read tenants/t-1/contacts", "hold POST
/// tenants/t-1/contacts", "release"), answered with lines of text, the last "ok" or "error: …".
/// `read` prints a resource as the account now holds it, as one line of JSON; `hold` carries
/// out the requests of a method and path but keeps their answers back, until `release`; `stall`
/// neither carries them out nor answers them.
/// `ostrane-stand-in <command…>` is the client.
class StandInControl : public QObject
{
    Q_OBJECT

public:
    StandInControl(StandInCalls &calls, StandInAccount &account, QObject *parent = nullptr);

    /// Listens on the socket path. False when it could not.
    bool listen(const QString &path);

    /// Runs one command line and returns its answer.
    QStringList run(const QString &line);

    /// Sends one command to a running stand-in and returns its answer, or none when no
    /// stand-in answered.
    static std::optional<QStringList> send(const QString &path, const QStringList &command);

private:
    StandInCalls &m_calls;
    StandInAccount &m_account;
    QLocalServer *m_server;
};

} // namespace ostrane::test
