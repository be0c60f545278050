#pragma once

#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// One callback request: a caller who asked to be called back, kept in a callback list.
struct CallbackRequestRecord {
    struct Caller {
        std::optional<QString> name;
        std::optional<QString> number;
        bool withheld = false;
        bool operator==(const Caller &) const = default;
    };
    struct Source {
        QString kind;
        std::optional<QString> name;
        bool operator==(const Source &) const = default;
    };

    QString id;
    QString list_id;
    /// "waiting", "offered", "being_taken", "calling", "connected" or another text.
    QString state;
    std::optional<QString> handler;
    Caller caller;
    QString callback_number;
    /// Server time from which the pending time counts.
    QString confirmed_at;
    QString waiting_since;
    QString expires_at;
    Source source;
    qint64 requests = 0;
    std::optional<QString> dialing_at;
    bool takeable = false;

    bool operator==(const CallbackRequestRecord &) const = default;
};
OSTRANE_JSON_RECORD(CallbackRequestRecord::Caller, name, number, withheld)
OSTRANE_JSON_RECORD(CallbackRequestRecord::Source, kind, name)
OSTRANE_JSON_RECORD(CallbackRequestRecord, id, list_id, state, handler, caller, callback_number, confirmed_at,
                    waiting_since, expires_at, source, requests, dialing_at, takeable)

/// The account's callback lists with their requests (GET callback-requests).
struct CallbackRequests {
    struct List {
        QString id;
        QString name;
        QString handling;
        std::optional<QString> delivery_queue_id;
        QList<CallbackRequestRecord> requests;
        bool operator==(const List &) const = default;
    };

    /// False: no request may be taken.
    bool live = false;
    std::optional<QString> as_of;
    QList<List> lists;

    bool operator==(const CallbackRequests &) const = default;
};
OSTRANE_JSON_RECORD(CallbackRequests::List, id, name, handling, delivery_queue_id, requests)
OSTRANE_JSON_RECORD(CallbackRequests, live, as_of, lists)

/// The callback summary of one live queue.
struct QueueCallbacks {
    qint64 count = 0;
    QList<CallbackRequestRecord> preview;

    /// No request: what a queue holds when the server sends no summary.
    static const QueueCallbacks &empty();

    bool operator==(const QueueCallbacks &) const = default;
};
OSTRANE_JSON_RECORD(QueueCallbacks, count, preview)

} // namespace ostrane
