#pragma once

#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>

#include <array>
#include <string_view>
#include <utility>

namespace ostrane {

/// The user's status as an agent of the account's call queues (`me/agent`).
enum class AgentStatus { available, onBreak, loggedOut };

[[maybe_unused]] inline auto ostraneJsonEnumTexts(const AgentStatus *)
{
    using S = AgentStatus;
    return std::array{std::pair<S, std::string_view>{S::available, "available"},
                      std::pair<S, std::string_view>{S::onBreak, "on_break"},
                      std::pair<S, std::string_view>{S::loggedOut, "logged_out"}};
}

/// The user's own queue-agent record: the status and what the administrator allows.
struct OwnAgentRecord {
    /// One queue the user answers.
    struct Queue {
        QString id;
        QString name;
        bool operator==(const Queue &) const = default;
    };

    QString id;
    AgentStatus status = AgentStatus::loggedOut;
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
