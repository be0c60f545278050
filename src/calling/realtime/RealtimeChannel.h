#pragma once

#include "calling/realtime/RealtimeConnection.h"
#include "calling/realtime/RealtimeErrorInfo.h"
#include "calling/realtime/RealtimeMessage.h"
#include "calling/realtime/RealtimeTimer.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace ostrane {

/// One channel of a RealtimeConnection: attaching and detaching with the service's channel
/// states and retry rules, and the delivery of its messages to subscribers by event name.
/// Made and owned by RealtimeConnection::channel(). Main thread only.
class RealtimeChannel : public QObject
{
    Q_OBJECT

public:
    enum class State { initialized, attaching, attached, detaching, detached, suspended, failed };
    Q_ENUM(State)

    /// One change of state. previous == current == attached is an update: the service
    /// re-attached the channel without continuity (resumed false), so messages may be lost.
    struct StateChange {
        State previous;
        State current;
        /// With attached: the attachment continued without losing messages.
        bool resumed = false;
        std::optional<RealtimeErrorInfo> reason;
    };

    using Listener = std::function<void(const RealtimeMessage &message)>;

    QString name() const { return m_name; }
    State state() const { return m_state; }
    std::optional<RealtimeErrorInfo> errorReason() const { return m_errorReason; }

    /// Attaches now when connected, else as soon as the connection is. Does nothing while the
    /// connection is closing, closed, failed or suspended.
    void attach();
    void detach();
    /// Calls `listener` with every message named `name` that arrives while attached.
    void subscribe(const QString &name, Listener listener);

Q_SIGNALS:
    void stateChanged(const ostrane::RealtimeChannel::StateChange &change);

private:
    friend class RealtimeConnection;
    RealtimeChannel(QString name, RealtimeConnection &connection);

    void onAttached(const RealtimeProtocolMessage &message);
    void onDetached(const RealtimeProtocolMessage &message);
    void onError(const RealtimeErrorInfo &error);
    void onMessage(const RealtimeProtocolMessage &message);
    void onConnectionState(RealtimeConnection::State state, const std::optional<RealtimeErrorInfo> &reason);

    void sendAttach();
    void suspend(const RealtimeErrorInfo &reason);
    void setState(State state, bool resumed = false, const std::optional<RealtimeErrorInfo> &reason = std::nullopt);

    RealtimeConnection &m_connection;
    QString m_name;
    State m_state = State::initialized;
    std::optional<RealtimeErrorInfo> m_errorReason;
    /// The latest serial the service gave; sent with ATTACH so that it can continue from there.
    std::optional<QString> m_channelSerial;
    QHash<QString, QList<Listener>> m_listeners;
    int m_retryCount = 0;
    RealtimeTimer m_attachTimer;
    RealtimeTimer m_retryTimer;
};

} // namespace ostrane
