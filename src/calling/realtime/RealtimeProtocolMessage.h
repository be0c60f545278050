#pragma once

#include "calling/realtime/RealtimeErrorInfo.h"
#include "foundation/json/JsonCodec.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include <optional>

namespace ostrane {

/// connectionDetails of CONNECTED: what the service tells a connection about itself.
struct RealtimeConnectionDetails {
    std::optional<QString> connectionKey;
    std::optional<qint64> connectionStateTtl;
    std::optional<qint64> maxIdleInterval;
    std::optional<qint64> maxMessageSize;
    std::optional<QString> serverId;
};
OSTRANE_JSON_RECORD(RealtimeConnectionDetails, connectionKey, connectionStateTtl, maxIdleInterval, maxMessageSize,
                    serverId)

/// auth of the client's AUTH message.
struct RealtimeAuthDetails {
    QString accessToken;
};
OSTRANE_JSON_RECORD(RealtimeAuthDetails, accessToken)

/// One frame of the realtime protocol in its JSON encoding. Absent and null members are
/// empty; members and actions this client does not use are ignored. `messages` stays raw:
/// RealtimeMessage reads each element on its own, so one bad message does not cost the rest.
struct RealtimeProtocolMessage {
    enum Action : qint64 {
        Heartbeat = 0,
        Ack = 1,
        Nack = 2,
        Connected = 4,
        Disconnect = 5,
        Disconnected = 6,
        Close = 7,
        Closed = 8,
        Error = 9,
        Attach = 10,
        Attached = 11,
        Detach = 12,
        Detached = 13,
        Presence = 14,
        Message = 15,
        Sync = 16,
        Auth = 17,
    };
    /// Bits of `flags`.
    enum Flag : qint64 {
        HasPresence = 1 << 0,
        HasBacklog = 1 << 1,
        Resumed = 1 << 2,
    };

    qint64 action = Heartbeat;
    std::optional<QString> id;
    std::optional<QString> channel;
    std::optional<QString> channelSerial;
    std::optional<QString> connectionId;
    std::optional<RealtimeConnectionDetails> connectionDetails;
    std::optional<qint64> msgSerial;
    std::optional<RealtimeErrorInfo> error;
    std::optional<qint64> flags;
    std::optional<qint64> timestamp;
    std::optional<QJsonArray> messages;
    std::optional<RealtimeAuthDetails> auth;

    bool hasFlag(Flag flag) const { return (flags.value_or(0) & flag) != 0; }

    /// Reads one text frame; DecodeError when it is not a protocol message.
    static RealtimeProtocolMessage fromJson(QByteArrayView frame);
    /// The compact JSON text of the frame, empty members left out.
    QByteArray toJson() const;
};
OSTRANE_JSON_RECORD(RealtimeProtocolMessage, action, id, channel, channelSerial, connectionId, connectionDetails,
                    msgSerial, error, flags, timestamp, messages, auth)

} // namespace ostrane
