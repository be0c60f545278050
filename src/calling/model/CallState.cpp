/*
 * Moves a call from state to state and answers questions about where it stands. apply() settles
 * Reset, Start, idle states and events meant for other calls, so step() can count on a call with
 * the matching id. A full run goes creating, connecting, dialing, ringing, active, ending, ended,
 * with failed as the way out before the call is active. Transitions build a new value from the old
 * one, and a pair of state and event without a rule gives back the same state.
 */
#include "calling/model/CallState.h"

#include <QRegularExpression>

namespace ostrane {

namespace {

using S = CallState;
using E = CallEvent;

// The state must not be idle, since call() is dereferenced. answeredAt is filled only from an
// active state, so its absence later tells outgoingUnanswered() that nobody answered.
template<typename Finished>
CallState finish(const CallState &state, S::EndedBy by, const QDateTime &at, bool transferred)
{
    Finished next;
    // The cast limits the assignment to the common Call part; the fields of Finish are set one by
    // one below.
    static_cast<S::Call &>(next) = *state.call();
    next.by = by;
    next.endedAt = at;
    next.transferred = transferred;
    if (const auto *active = state.as<S::Active>()) {
        next.answeredAt = active->answeredAt;
        next.held = active->held;
    }
    return next;
}

// A live state with `reconnecting` set as asked; unchanged for the kinds without the flag.
CallState withReconnecting(const CallState &state, bool reconnecting)
{
    return std::visit(
        [&](auto copy) -> CallState {
            // Tests for the member at compile time, so a further kind with a `reconnecting` field
            // is covered without a change here.
            if constexpr (requires { copy.reconnecting; })
                copy.reconnecting = reconnecting;
            return copy;
        },
        state.value());
}

// Gives the mark that remains after a failure. With uncertain set, pending becomes unconfirmed and
// dropping becomes dropUnconfirmed; without it both are cleared, and merging is cleared either
// way.
std::optional<S::Transfer> failedTransfer(S::Transfer transfer, bool uncertain)
{
    switch (transfer) {
    case S::Transfer::pending:
        return uncertain ? std::optional(S::Transfer::unconfirmed) : std::nullopt;
    case S::Transfer::merging:
        return std::nullopt;
    case S::Transfer::dropping:
        return uncertain ? std::optional(S::Transfer::dropUnconfirmed) : std::nullopt;
    // An unconfirmed mark survives further failures, certain or not. As TransferStarted needs an
    // empty mark, it stays until the call leaves active.
    case S::Transfer::unconfirmed:
    case S::Transfer::dropUnconfirmed:
        break;
    }
    return transfer;
}

// One event for this state's own call; every pair not handled leaves the state as it is.
CallState step(const CallState &state, const CallEvent &event)
{
    const S::Call &call = *state.call();
    const S::Active *active = state.as<S::Active>();
    // Dereferences `active`, so each use must first check that it is not null.
    const auto changeActive = [&](auto &&change) -> CallState {
        S::Active next = *active;
        change(next);
        return next;
    };

    return std::visit(
        [&](const auto &e) -> CallState {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, E::Created>) {
                if (state.as<S::Creating>())
                    return S::Connecting{call};
            } else if constexpr (std::is_same_v<T, E::Connected>) {
                if (state.as<S::Connecting>())
                    return S::Dialing{call, false};
            } else if constexpr (std::is_same_v<T, E::Ringing>) {
                if (const auto *dialing = state.as<S::Dialing>())
                    return S::Ringing{call, dialing->reconnecting};
            } else if constexpr (std::is_same_v<T, E::Answered>) {
                // Ringing may be skipped, so an answer counts from dialing too. The reconnecting
                // mark is carried over, because answering does not end a reconnect that is under
                // way.
                const S::Dialing *dialing = state.as<S::Dialing>();
                const S::Ringing *ringing = state.as<S::Ringing>();
                if (dialing || ringing)
                    return S::Active{call, e.at, dialing ? dialing->reconnecting : ringing->reconnecting, false, {}};
            } else if constexpr (std::is_same_v<T, E::Reconnecting> || std::is_same_v<T, E::Reconnected>) {
                if (state.as<S::Dialing>() || state.as<S::Ringing>() || active)
                    return withReconnecting(state, std::is_same_v<T, E::Reconnecting>);
            } else if constexpr (std::is_same_v<T, E::Hold> || std::is_same_v<T, E::Resume>) {
                constexpr bool hold = std::is_same_v<T, E::Hold>;
                if (active && active->held != hold)
                    return changeActive([](S::Active &next) { next.held = hold; });
            } else if constexpr (std::is_same_v<T, E::TransferStarted>) {
                // A second transfer is ignored while a mark is present. merge is tested first, so
                // merge and drop together give merging.
                if (active && !active->transfer) {
                    const S::Transfer transfer =
                        e.merge ? S::Transfer::merging : (e.drop ? S::Transfer::dropping : S::Transfer::pending);
                    return changeActive([&](S::Active &next) { next.transfer = transfer; });
                }
            } else if constexpr (std::is_same_v<T, E::TransferFailed>) {
                if (active && active->transfer)
                    return changeActive(
                        [&](S::Active &next) { next.transfer = failedTransfer(*active->transfer, e.uncertain); });
            } else if constexpr (std::is_same_v<T, E::HangUp>) {
                // The first side to end the call is the one recorded: after HangUp the state is
                // ending and no longer live, so a RemoteEnded arriving later changes nothing and
                // `by` stays `you`.
                if (state.isLive())
                    return finish<S::Ending>(state, S::EndedBy::you, e.at, false);
            } else if constexpr (std::is_same_v<T, E::RemoteEnded>) {
                if (state.isLive())
                    return finish<S::Ending>(state, S::EndedBy::them, e.at, e.transferred);
            } else if constexpr (std::is_same_v<T, E::Failed>) {
                if (state.isLive() && !active)
                    return S::Failed{call, e.message};
            } else if constexpr (std::is_same_v<T, E::HungUp>) {
                // Copies the Finish part unchanged, so the end time is that of the hang-up and not
                // of its completion.
                if (const auto *ending = state.as<S::Ending>())
                    return S::Ended{*ending};
            } else if constexpr (std::is_same_v<T, E::Dismiss>) {
                // Covers ending as well as ended and failed, so a call can be dismissed before
                // HungUp arrives.
                if (!state.isLive())
                    return S::Idle{};
            }
            return state;
        },
        event.value());
}

} // namespace

CallState CallState::apply(const CallEvent &event) const
{
    // Has to come before the id comparison, as Reset carries no id.
    if (event.as<E::Reset>())
        return Idle{};
    // No id is compared here: a finished call's state can be taken over by a new id, while a live
    // call ignores Start.
    if (const auto *start = event.as<E::Start>())
        return isLive() ? *this : CallState(Creating{{start->callId, start->to, start->incoming}});
    // The idle test guards call(), which is null for idle.
    if (isIdle() || event.callId() != call()->callId)
        return *this;
    return step(*this, event);
}

QString CallState::kindName() const
{
    switch (kind()) {
    case Kind::creating:
        return QStringLiteral("creating");
    case Kind::connecting:
        return QStringLiteral("connecting");
    case Kind::dialing:
        return QStringLiteral("dialing");
    case Kind::ringing:
        return QStringLiteral("ringing");
    case Kind::active:
        return QStringLiteral("active");
    case Kind::ending:
        return QStringLiteral("ending");
    case Kind::ended:
        return QStringLiteral("ended");
    case Kind::failed:
        return QStringLiteral("failed");
    case Kind::idle:
        break;
    }
    return QStringLiteral("idle");
}

bool CallState::isReconnecting() const
{
    return std::visit(
        [](const auto &state) {
            if constexpr (requires { state.reconnecting; })
                return state.reconnecting;
            else
                return false;
        },
        m_value);
}

bool CallState::isLive() const
{
    // Relies on the order of Kind, where creating to active are 0 to 4 and ending is 5. kind() is
    // the variant's index, so the enum and the Value list must keep the same order.
    return kind() <= Kind::active;
}

// The pointer refers into this state's variant and is valid only as long as the state is neither
// changed nor destroyed.
const CallState::Call *CallState::call() const
{
    return std::visit(
        [](const auto &state) -> const Call * {
            if constexpr (std::is_base_of_v<Call, std::decay_t<decltype(state)>>)
                return &state;
            else
                return nullptr;
        },
        m_value);
}

bool CallState::incoming() const
{
    const Call *c = call();
    return c && c->incoming;
}

std::optional<QString> CallState::to() const
{
    if (const Call *c = call())
        return c->to;
    return std::nullopt;
}

std::optional<QString> CallState::callId() const
{
    if (const Call *c = call())
        return c->callId;
    return std::nullopt;
}

bool CallState::isStar26Code() const
{
    // Static, so the pattern is set up once. *26123 matches; *2612 has too few digits after the
    // code and *26123456 too many.
    static const QRegularExpression code(QStringLiteral("^\\*26[0-9]{3,5}$"));
    const Call *c = call();
    return c && !c->incoming && code.match(c->to).hasMatch();
}

bool CallState::outgoingUnanswered(bool countYours) const
{
    // Ending and Ended share the Finish base, so one pointer serves both.
    const Finish *finished = as<Ending>();
    if (!finished)
        finished = as<Ended>();
    if (!finished || finished->incoming || finished->answeredAt)
        return false;
    // For a call this computer ended without a transfer the answer is simply countYours. One ended
    // by the other side counts even when it was transferred.
    return finished->by == EndedBy::them || (countYours && !finished->transferred);
}

} // namespace ostrane
