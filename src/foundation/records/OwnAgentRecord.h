#pragma once

#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>

#include <array>
#include <string_view>
#include <utility>

namespace ostrane {

/// The user's status as an agent of the company's call queues.
enum class AgentStatus { available, onBreak, loggedOut };
inline auto ostraneJsonEnumTexts(const AgentStatus *)
{
    return std::array{std::pair<AgentStatus, std::string_view>{AgentStatus::available, "available"},
                      std::pair<AgentStatus, std::string_view>{AgentStatus::onBreak, "on_break"},
                      std::pair<AgentStatus, std::string_view>{AgentStatus::loggedOut, "logged_out"}};
}

/// The user's own queue-agent record (`me/agent`).
struct OwnAgentRecord {
    struct Queue {
        QString id;
        QString name;
        bool operator==(const Queue &) const = default;
    };

    QString id;
    AgentStatus status = AgentStatus::available;
    QString status_changed_at;
    bool allow_breaks = false;
    /// The administrator keeps the user available: the status cannot be changed.
    bool always_available = false;
    QList<Queue> queues;
    bool operator==(const OwnAgentRecord &) const = default;
};
OSTRANE_JSON_RECORD(OwnAgentRecord::Queue, id, name)
OSTRANE_JSON_RECORD(OwnAgentRecord, id, status, status_changed_at, allow_breaks, always_available, queues)

} // namespace ostrane
