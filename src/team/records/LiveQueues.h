#pragma once

#include "foundation/json/JsonCodec.h"
#include "foundation/records/OwnAgentRecord.h"
#include "team/records/CallbackRequests.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// The call a listener would join.
struct LiveListen {
    QString call;
    QString leg;
    bool operator==(const LiveListen &) const = default;
};
OSTRANE_JSON_RECORD(LiveListen, call, leg)

/// One caller waiting in a queue.
struct LiveCaller {
    struct Caller {
        std::optional<QString> name;
        std::optional<QString> number;
        bool withheld = false;
        bool operator==(const Caller &) const = default;
    };
    struct Ringing {
        QString extension;
        QString name;
        bool operator==(const Ringing &) const = default;
    };

    /// The waiting call's id.
    QString call;
    Caller caller;
    /// When the caller began to wait.
    QString since;
    /// The extensions rung for this caller now; may be empty, never missing.
    QList<Ringing> ringing;

    bool operator==(const LiveCaller &) const = default;
};
OSTRANE_JSON_RECORD(LiveCaller::Caller, name, number, withheld)
OSTRANE_JSON_RECORD(LiveCaller::Ringing, extension, name)
OSTRANE_JSON_RECORD(LiveCaller, call, caller, since, ringing)

struct LiveAgent {
    QString id;
    std::optional<QString> name;
    std::optional<QString> extension;
    AgentStatus status = AgentStatus::loggedOut;
    QString state;
    std::optional<QString> since;
    std::optional<QString> until;
    std::optional<LiveListen> listen;
    bool operator==(const LiveAgent &) const = default;
};
OSTRANE_JSON_RECORD(LiveAgent, id, name, extension, status, state, since, until, listen)

struct LiveMember {
    QString id;
    std::optional<QString> name;
    std::optional<QString> extension;
    QString state;
    std::optional<QString> since;
    std::optional<LiveListen> listen;
    bool operator==(const LiveMember &) const = default;
};
OSTRANE_JSON_RECORD(LiveMember, id, name, extension, state, since, listen)

/// One call queue as it is right now.
struct LiveQueue {
    struct May {
        bool status = false;
        bool listen = false;
        bool take = false;
        bool hang_up = false;
        bool operator==(const May &) const = default;
    };
    struct Counts {
        qint64 waiting = 0;
        std::optional<QString> longest_since;
        qint64 available = 0;
        qint64 busy = 0;
        qint64 on_break = 0;
        bool operator==(const Counts &) const = default;
    };

    QString id;
    /// "contact_center": staffed by agents; any other kind: by members.
    QString kind;
    QString name;
    std::optional<QString> number;
    May may;
    std::optional<QList<LiveCaller>> waiting;
    std::optional<QList<LiveAgent>> agents;
    std::optional<QList<LiveMember>> members;
    /// Absent: the queue's live state is not available.
    std::optional<Counts> counts;
    /// QueueCallbacks::empty() when the server sends none.
    QueueCallbacks callbacks;

    bool operator==(const LiveQueue &) const = default;
};
OSTRANE_JSON_RECORD(LiveQueue::May, status, listen, take, hang_up)
OSTRANE_JSON_RECORD(LiveQueue::Counts, waiting, longest_since, available, busy, on_break)
OSTRANE_JSON_RECORD(LiveQueue, id, kind, name, number, may, waiting, agents, members, counts, callbacks)

/// The account's call queues right now (GET live-queues).
struct LiveQueues {
    /// False: the snapshot is not live (no waiting callers are listed).
    bool live = false;
    std::optional<QString> as_of;
    QList<LiveQueue> queues;
    bool operator==(const LiveQueues &) const = default;
};
OSTRANE_JSON_RECORD(LiveQueues, live, as_of, queues)

namespace json {

/// A queue without a callback summary (key missing or null) holds the empty one.
template<>
struct Codec<LiveQueue> : RecordCodec<LiveQueue> {
    static LiveQueue decode(const QJsonValue &v)
    {
        if (!v.isObject())
            return RecordCodec<LiveQueue>::decode(v);
        QJsonObject object = v.toObject();
        const QJsonValue callbacks = object.value(QStringLiteral("callbacks"));
        if (callbacks.isUndefined() || callbacks.isNull())
            object.insert(QStringLiteral("callbacks"), ::ostrane::json::encode(QueueCallbacks::empty()));
        return RecordCodec<LiveQueue>::decode(object);
    }
};

} // namespace json

} // namespace ostrane
