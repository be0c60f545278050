#pragma once

#include "foundation/json/JsonCodec.h"
#include "foundation/records/ActiveCalls.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace ostrane {

/// One realtime "calls_changed" event: the change from snapshot version `from` to `version`.
struct CallsChanged {
    qint64 from = 0;
    qint64 version = 0;
    std::optional<bool> read_again;
    /// A change without it cannot be applied.
    std::optional<bool> live;
    std::optional<QList<ActiveCalls::Call>> changed;
    std::optional<QStringList> removed;
    std::optional<QStringList> on_a_call;

    bool operator==(const CallsChanged &) const = default;
};
OSTRANE_JSON_RECORD(CallsChanged, from, version, read_again, live, changed, removed, on_a_call)

} // namespace ostrane
