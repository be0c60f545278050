#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>

#include <functional>

namespace ostrane::test {

/// The realtime service's official JavaScript client (tests/support/realtime-peer, installed by
/// scripts/install-dependencies.sh) run under Node as a peer of StubRealtimeServer. It prints
/// every state change, message and token request as one JSON object per line; commands go to
/// it the same way ({"cmd":"attach"}, {"cmd":"publish",…}, {"cmd":"close"}).
class JsRealtimePeer : public QObject
{
    Q_OBJECT

public:
    explicit JsRealtimePeer(QObject *parent = nullptr);
    ~JsRealtimePeer() override;

    /// Empty when the peer can run; else why not (no Node, packages not installed).
    static QString unavailableReason();
    /// Starts the client against the stand-in on 127.0.0.1:port, with one channel.
    bool start(quint16 port, const QString &channel);
    void send(const QJsonObject &command);

    const QList<QJsonObject> &events() const { return m_events; }
    /// Events of one kind ("connection", "channel", "message", "token", "result").
    QList<QJsonObject> events(const QString &kind) const;
    /// The first event of that kind for which `match` holds, or an empty object.
    QJsonObject find(const QString &kind, const std::function<bool(const QJsonObject &)> &match = {}) const;
    /// What the peer wrote to its error output (for failure messages).
    QByteArray errors() const { return m_errors; }

private:
    void readLines();

    QProcess m_process;
    QByteArray m_buffer;
    QByteArray m_errors;
    QList<QJsonObject> m_events;
};

} // namespace ostrane::test
