#pragma once

#include "calling/realtime/RealtimeClientOptions.h"
#include "calling/realtime/RealtimeErrorInfo.h"
#include "calling/realtime/RealtimeProtocolMessage.h"
#include "calling/realtime/RealtimeTimer.h"
#include "calling/realtime/RealtimeTokenResult.h"

#include <QMap>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace ostrane {

class RealtimeChannel;
class SyncScheduler;

/// One connection to the realtime service: a web socket with JSON text frames, token
/// authentication through the owner's callback, the service's connection states with their
/// retry rules, heartbeats and the idle limit, and resuming after a lost transport. Channels
/// made by channel() follow it.
///
/// Every wait runs on the given SyncScheduler. Main thread only. The owner may close the
/// connection from any of its callbacks, but deletes it with deleteLater() there.
class RealtimeConnection : public QObject
{
    Q_OBJECT

public:
    enum class State { initialized, connecting, connected, disconnected, suspended, closing, closed, failed };
    Q_ENUM(State)

    /// One change of state. previous == current == connected is an update: the connection
    /// stayed up but its details changed (a token renewed in band).
    struct StateChange {
        State previous;
        State current;
        std::optional<RealtimeErrorInfo> reason;
    };

    using TokenCompletion = std::function<void(RealtimeTokenResult)>;
    /// Asks the owner for a token; the completion may be called later, once, on the main thread.
    using TokenCallback = std::function<void(TokenCompletion)>;

    RealtimeConnection(RealtimeClientOptions options, TokenCallback tokenCallback, SyncScheduler &scheduler,
                       QObject *parent = nullptr);
    ~RealtimeConnection() override;

    State state() const { return m_state; }
    /// The service's id and key of this connection; empty before the first CONNECTED and
    /// after closing or failing.
    QString id() const { return m_id; }
    QString key() const { return m_key; }
    /// Why the connection last left the connected state, or failed.
    std::optional<RealtimeErrorInfo> errorReason() const { return m_errorReason; }

    /// The token the next connection attempt uses, until the service refuses it.
    void useToken(QString token) { m_token = std::move(token); }
    /// Starts connecting (from initialized, disconnected, suspended, closed or failed).
    void open();
    /// Closes in order: CLOSE, then closed on CLOSED or after the request timeout.
    void close();
    /// The channel of that name, made on first use; owned by the connection.
    RealtimeChannel *channel(const QString &name);

    const RealtimeClientOptions &options() const { return m_options; }
    SyncScheduler &scheduler() const { return m_scheduler; }

Q_SIGNALS:
    void stateChanged(const ostrane::RealtimeConnection::StateChange &change);

private:
    friend class RealtimeChannel;
    /// Sends a frame on the live transport; false when there is none.
    bool send(const RealtimeProtocolMessage &message);

    void startConnecting();
    void requestToken(bool inBand);
    void onToken(RealtimeTokenResult result, bool inBand);
    void openTransport();
    void disposeTransport();
    void onFrame(const QString &text);
    void onConnected(const RealtimeProtocolMessage &message);
    void onDisconnected(const std::optional<RealtimeErrorInfo> &error);
    void onConnectionError(const RealtimeErrorInfo &error);
    void onTransportClosed();
    void transportLost(const RealtimeErrorInfo &reason);
    void attemptFailed(const RealtimeErrorInfo &reason);
    void tokenRefused(const RealtimeErrorInfo &reason);
    void enterSuspended(const RealtimeErrorInfo &reason);
    void fail(const RealtimeErrorInfo &reason);
    void finishClose();
    void onTtlExpired();
    void restartIdleTimer();
    void setState(State state, const std::optional<RealtimeErrorInfo> &reason = std::nullopt);
    void stopTimers();

    RealtimeClientOptions m_options;
    TokenCallback m_tokenCallback;
    SyncScheduler &m_scheduler;

    State m_state = State::initialized;
    QString m_id;
    QString m_key;
    std::optional<RealtimeErrorInfo> m_errorReason;
    QString m_token;
    bool m_forceRenewal = false;
    /// One forced renewal with an immediate retry per run of failed attempts.
    bool m_tokenRetried = false;
    /// Token requests answered after a newer one started are dropped.
    quint64 m_tokenGeneration = 0;
    /// CONNECTED has arrived on the current transport.
    bool m_transportConnected = false;
    int m_retryCount = 0;
    /// connectionStateTtl has passed without a connection: failed attempts lead to suspended.
    bool m_ttlExpired = false;
    int m_connectionStateTtl;
    int m_maxIdleInterval = 0;

    QWebSocket *m_socket = nullptr;
    QMap<QString, RealtimeChannel *> m_channels;

    RealtimeTimer m_retryTimer;
    RealtimeTimer m_ttlTimer;
    RealtimeTimer m_connectTimer;
    RealtimeTimer m_tokenTimer;
    RealtimeTimer m_idleTimer;
    RealtimeTimer m_closeTimer;
    /// Runs for minimumReconnectInterval after each attempt starts.
    RealtimeTimer m_attemptThrottle;
};

} // namespace ostrane
