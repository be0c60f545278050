/*
 * Describes what can happen to a call as plain values: a payload struct holds the facts of one
 * event, and CallEvent wraps one payload in a variant. Payloads other than Reset derive from
 * ForCall, which lets callId() find the id whatever the kind. An event is made through a named
 * function or straight from a payload, and its receiver picks the payload out with as() or visits
 * value(). The events only report; which of them has an effect in which state is decided by
 * CallState.
 */
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

namespace ostrane {

/// The payloads of CallEvent, one struct per kind (declared outside the class so that their
/// default member initializers are complete where the variant needs them). Use them through
/// the class: CallEvent::Start, CallEvent::HangUp …
namespace callevent {

struct ForCall {
    QString callId;
    bool operator==(const ForCall &) const = default;
};
struct Start : ForCall {
    QString to;
    bool incoming = false;
    bool operator==(const Start &) const = default;
};
// Adds no field, so the comparison inherited from ForCall is enough. A payload with fields of its
// own has to declare operator== itself, or two events differing only in those fields would compare
// equal.
struct Created : ForCall {
};
struct Connected : ForCall {
};
struct Ringing : ForCall {
};
struct Answered : ForCall {
    QDateTime at;
    bool operator==(const Answered &) const = default;
};
struct Reconnecting : ForCall {
    /// When the room gives up rejoining; none when unknown.
    std::optional<QDateTime> until;
    bool operator==(const Reconnecting &) const = default;
};
struct Reconnected : ForCall {
};
struct Hold : ForCall {
};
struct Resume : ForCall {
};
// When both flags are set, CallState lets merge win; with neither set the transfer is simply
// pending.
struct TransferStarted : ForCall {
    bool merge = false;
    bool drop = false;
    bool operator==(const TransferStarted &) const = default;
};
// An uncertain failure keeps a pending or dropping transfer on the call as unconfirmed, while a
// certain one clears it.
struct TransferFailed : ForCall {
    bool uncertain = false;
    bool operator==(const TransferFailed &) const = default;
};
// Moves a live call to ending; HungUp is the separate event that completes ending to ended.
struct HangUp : ForCall {
    QDateTime at;
    bool operator==(const HangUp &) const = default;
};
struct RemoteEnded : ForCall {
    QDateTime at;
    bool transferred = false;
    bool operator==(const RemoteEnded &) const = default;
};
// Takes effect only before the call is active; an active call ignores it and ends through HangUp
// or RemoteEnded.
struct Failed : ForCall {
    QString message;
    bool operator==(const Failed &) const = default;
};
struct HungUp : ForCall {
};
// Ignored while the call is live. Otherwise the state becomes idle, and the call list drops the
// entry for that reason.
struct Dismiss : ForCall {
};
// Has no ForCall base and so no id. CallState::apply() answers it with idle, whereas the call list
// leaves its entries alone and is emptied by its own Reset action.
struct Reset {
    bool operator==(const Reset &) const = default;
};
} // namespace callevent

/// What happened to one call; fed into the call list, which moves the call's state.
/// Every event but Reset names the call it is for.
class CallEvent
{
public:
    using ForCall = callevent::ForCall;
    using Start = callevent::Start;
    using Created = callevent::Created;
    using Connected = callevent::Connected;
    using Ringing = callevent::Ringing;
    using Answered = callevent::Answered;
    using Reconnecting = callevent::Reconnecting;
    using Reconnected = callevent::Reconnected;
    using Hold = callevent::Hold;
    using Resume = callevent::Resume;
    using TransferStarted = callevent::TransferStarted;
    using TransferFailed = callevent::TransferFailed;
    using HangUp = callevent::HangUp;
    using RemoteEnded = callevent::RemoteEnded;
    using Failed = callevent::Failed;
    using HungUp = callevent::HungUp;
    using Dismiss = callevent::Dismiss;
    using Reset = callevent::Reset;

    using Value = std::variant<Start, Created, Connected, Ringing, Answered, Reconnecting, Reconnected, Hold, Resume,
                               TransferStarted, TransferFailed, HangUp, RemoteEnded, Failed, HungUp, Dismiss, Reset>;

    // The constraint takes the constructor out of consideration for types Value cannot be built
    // from, so a wrong argument is refused at the call and not deep inside the variant.
    template<typename E>
    requires std::is_constructible_v<Value, E>
    CallEvent(E event) // NOLINT(google-explicit-constructor): events are written as their payloads
        : m_value(std::move(event))
    {
    }

    static CallEvent start(QString callId, QString to, bool incoming)
    {
        // The inner braces fill the ForCall base, which comes first when an aggregate is
        // initialized; the payload then converts to CallEvent through the constructor above.
        return Start{{std::move(callId)}, std::move(to), incoming};
    }
    static CallEvent created(QString callId) { return Created{{std::move(callId)}}; }
    static CallEvent connected(QString callId) { return Connected{{std::move(callId)}}; }
    static CallEvent ringing(QString callId) { return Ringing{{std::move(callId)}}; }
    static CallEvent answered(QString callId, QDateTime at) { return Answered{{std::move(callId)}, std::move(at)}; }
    static CallEvent reconnecting(QString callId, std::optional<QDateTime> until = std::nullopt)
    {
        return Reconnecting{{std::move(callId)}, std::move(until)};
    }
    static CallEvent reconnected(QString callId) { return Reconnected{{std::move(callId)}}; }
    static CallEvent hold(QString callId) { return Hold{{std::move(callId)}}; }
    static CallEvent resume(QString callId) { return Resume{{std::move(callId)}}; }
    static CallEvent transferStarted(QString callId, bool merge, bool drop)
    {
        return TransferStarted{{std::move(callId)}, merge, drop};
    }
    static CallEvent transferFailed(QString callId, bool uncertain)
    {
        return TransferFailed{{std::move(callId)}, uncertain};
    }
    static CallEvent hangUp(QString callId, QDateTime at) { return HangUp{{std::move(callId)}, std::move(at)}; }
    static CallEvent remoteEnded(QString callId, QDateTime at, bool transferred)
    {
        return RemoteEnded{{std::move(callId)}, std::move(at), transferred};
    }
    static CallEvent failed(QString callId, QString message) { return Failed{{std::move(callId)}, std::move(message)}; }
    static CallEvent hungUp(QString callId) { return HungUp{{std::move(callId)}}; }
    static CallEvent dismiss(QString callId) { return Dismiss{{std::move(callId)}}; }
    static CallEvent reset() { return Reset{}; }

    /// The call the event is for; none for Reset.
    std::optional<QString> callId() const;

    const Value &value() const { return m_value; }
    // Null when the event is of another kind. The pointer refers into this event and must not
    // outlive it. E has to be one of the variant's own types, so as<ForCall>() does not compile.
    template<typename E>
    const E *as() const
    {
        return std::get_if<E>(&m_value);
    }

    bool operator==(const CallEvent &) const = default;

private:
    Value m_value;
};

} // namespace ostrane
