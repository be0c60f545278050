#pragma once

#include "calling/model/CallEvent.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

namespace ostrane {

/// The payloads of CallState, one struct per kind (declared outside the class so that their
/// default member initializers are complete where the variant needs them). Use them through
/// the class: CallState::Active, CallState::Kind …
namespace callstate {

/// Declared in the order of the kinds; the views compare kinds through kindName().
enum class Kind { creating, connecting, dialing, ringing, active, ending, ended, failed, idle };
enum class EndedBy { you, them };
/// A transfer in progress on an active call; none when absent.
enum class Transfer { pending, unconfirmed, merging, dropping, dropUnconfirmed };

struct Call {
    QString callId;
    QString to;
    bool incoming = false;
    bool operator==(const Call &) const = default;
};
struct Creating : Call {
};
struct Connecting : Call {
};
struct Dialing : Call {
    bool reconnecting = false;
    bool operator==(const Dialing &) const = default;
};
struct Ringing : Call {
    bool reconnecting = false;
    bool operator==(const Ringing &) const = default;
};
struct Active : Call {
    QDateTime answeredAt;
    bool reconnecting = false;
    bool held = false;
    std::optional<Transfer> transfer;
    bool operator==(const Active &) const = default;
};
/// The payload of Ending and Ended.
struct Finish : Call {
    EndedBy by = EndedBy::you;
    std::optional<QDateTime> answeredAt;
    QDateTime endedAt;
    bool held = false;
    bool transferred = false;
    bool operator==(const Finish &) const = default;
};
struct Ending : Finish {
};
struct Ended : Finish {
};
struct Failed : Call {
    QString message;
    bool operator==(const Failed &) const = default;
};
struct Idle {
    bool operator==(const Idle &) const = default;
};
} // namespace callstate

/// Where one call stands. Every kind but Idle carries the call's id, the other party's number
/// or dial string (`to`) and whether the call came to this computer; the further payloads belong to
/// their kind. apply() is the whole state machine.
class CallState
{
public:
    using Kind = callstate::Kind;
    using EndedBy = callstate::EndedBy;
    using Transfer = callstate::Transfer;
    using Call = callstate::Call;
    using Creating = callstate::Creating;
    using Connecting = callstate::Connecting;
    using Dialing = callstate::Dialing;
    using Ringing = callstate::Ringing;
    using Active = callstate::Active;
    using Finish = callstate::Finish;
    using Ending = callstate::Ending;
    using Ended = callstate::Ended;
    using Failed = callstate::Failed;
    using Idle = callstate::Idle;

    using Value = std::variant<Creating, Connecting, Dialing, Ringing, Active, Ending, Ended, Failed, Idle>;

    CallState() = default; // idle
    template<typename S>
    requires std::is_constructible_v<Value, S>
    CallState(S state) // NOLINT(google-explicit-constructor): states are written as their payloads
        : m_value(std::move(state))
    {
    }

    /// The next state after the event; unchanged for every pair the machine does not list.
    CallState apply(const CallEvent &event) const;

    Kind kind() const { return Kind(m_value.index()); }
    /// "creating", "connecting", … "idle".
    QString kindName() const;
    /// Creating, connecting, dialing, ringing or active.
    bool isLive() const;
    bool isIdle() const { return kind() == Kind::idle; }
    /// Dialing, ringing or active with the reconnecting mark.
    bool isReconnecting() const;
    /// False for idle.
    bool incoming() const;
    /// None for idle.
    std::optional<QString> to() const;
    /// None for idle.
    std::optional<QString> callId() const;
    /// An outgoing call to the built-in "join a conference" code: *26 and three to five digits.
    bool isStar26Code() const;
    /// An outgoing call that ended (ending or ended) before it was answered, either ended by
    /// the other side, or, when countYours holds, by this computer without a transfer.
    bool outgoingUnanswered(bool countYours) const;

    const Value &value() const { return m_value; }
    template<typename S>
    const S *as() const
    {
        return std::get_if<S>(&m_value);
    }
    /// The common part of every kind but idle.
    const Call *call() const;

    bool operator==(const CallState &) const = default;

private:
    Value m_value = Idle{};
};

} // namespace ostrane
