#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>

#include <functional>

namespace ostrane::test {

/// A service's official JavaScript client, installed by scripts/install-dependencies.sh into a
/// folder of tests/support, run under Node as a peer of a stand-in. Its script prints every
/// event as one JSON object per line ({"event":…}); commands go to it the same way ({"cmd":…}).
class NodePeer : public QObject
{
    Q_OBJECT

public:
    /// The peer in tests/support/<folder>, whose client package is `package` (as named in
    /// node_modules).
    NodePeer(const QString &folder, const QString &package, QObject *parent = nullptr);
    ~NodePeer() override;

    /// Empty when the peer can run; else why not (no Node, packages not installed).
    QString unavailableReason() const;
    /// Runs peer.mjs with the arguments.
    bool start(const QStringList &arguments);
    void send(const QJsonObject &command);

    const QList<QJsonObject> &events() const { return m_events; }
    /// Events of one kind.
    QList<QJsonObject> events(const QString &kind) const;
    /// The first event of that kind for which `match` holds, or an empty object.
    QJsonObject find(const QString &kind, const std::function<bool(const QJsonObject &)> &match = {}) const;
    /// What the peer wrote to its error output (for failure messages).
    QByteArray errors() const { return m_errors; }

private:
    void readLines();

    QString m_package;
    QProcess m_process;
    QByteArray m_buffer;
    QByteArray m_errors;
    QList<QJsonObject> m_events;
};

} // namespace ostrane::test
