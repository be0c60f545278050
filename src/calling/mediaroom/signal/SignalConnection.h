#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <mediaroom/proto/room_signal.pb.h>

class QWebSocket;

namespace ostrane {

namespace wire = ostrane::media::wire;

/// The signalling channel of one media-room session: a web socket to the server's /rtc
/// endpoint carrying one binary protobuf message per frame, with the ping/pong keep-alive the
/// server asks for in its join answer. Main thread.
class SignalConnection : public QObject
{
    Q_OBJECT
public:
    explicit SignalConnection(QObject *parent = nullptr);
    ~SignalConnection() override;

    /// The signalling address for a room address: http(s)/ws(s) → ws(s), path + "/rtc", and the
    /// query the server reads (token, auto-subscription, protocol version, client name).
    static QUrl signalUrl(const QUrl &roomUrl, const QString &token);

    /// Opens the socket; opened() or lost() follows.
    void open(const QUrl &roomUrl, const QString &token);
    /// Starts the keep-alive with the server's interval and time-out (seconds).
    static constexpr int maxKeepAliveSeconds = 3600;
    void startKeepAlive(int intervalSeconds, int timeoutSeconds);
    bool send(const wire::SignalRequest &request);
    /// Sends a leave and closes the socket normally; no lost() follows.
    void leave();
    /// Closes without a word (for a reconnect); no lost() follows.
    void abandon();
    bool isOpen() const;
    /// The last measured round trip of a ping, milliseconds (0 before the first pong).
    qint64 roundTrip() const { return m_rtt; }

Q_SIGNALS:
    void opened();
    void received(const ostrane::media::wire::SignalResponse &response);
    /// The socket closed or the server fell silent for longer than its time-out.
    void lost(const QString &why);
    /// The server's certificate was refused; no lost() follows.
    void untrusted();
    /// A frame that is no signal message arrived: the session cannot go on in step.
    void malformed(const QString &why);

private:
    void onBinary(const QByteArray &frame);
    void sendPing();
    void finish();

    QWebSocket *m_socket = nullptr;
    QTimer m_pingTimer;
    QTimer m_silenceTimer;
    qint64 m_rtt = 0;
    bool m_finished = false;
};

} // namespace ostrane
