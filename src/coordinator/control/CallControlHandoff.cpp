// Call control: transfer, park and voicemail drop, their watchdog, and consultation calls.

#include "coordinator/control/CallControl.h"

#include "calling/endpoint/CallRequestBodies.h"
#include "calling/endpoint/MobileCall.h"
#include "calling/model/CallList.h"
#include "calling/telemetry/CallClock.h"
#include "calling/timing/ScheduledWait.h"
#include "calling/timing/SyncScheduler.h"
#include "coordinator/CallControlWords.h"
#include "coordinator/ConnectionRules.h"
#include "coordinator/control/ControlRules.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/json/UuidCodec.h"

namespace ostrane::coordinator {

namespace {

// Hands live calls to a number, another call, a park slot or a voicemail drop, and manages the
// consultation calls that can lead to a transfer. All hand-offs go through transfer, which marks
// the legs, stores an entry in m_transfers, starts a watchdog and only then posts the request. A
// definite failure undoes the marks, while an uncertain one is left to the watchdog. For a
// consultation, addCall holds the current call and starts a second one linked by consultFor;
// completeTransfer and cancelConsult follow that link back to the first call.
bool isActive(const std::optional<CallEntry> &entry)
{
    return entry && entry->state.kind() == CallState::Kind::active;
}

/// The request of a hand-off: its path tail and body.
std::pair<QString, JSONObject> handoffRequest(const Handoff &to, const std::optional<QUuid> &other)
{
    switch (to.kind) {
    case Handoff::Kind::number:
        return {QStringLiteral("transfer"), CallRequestBodies::transferTo(to.target)};
    case Handoff::Kind::call:
        // The dereference relies on transfer having returned early when a hand-off to a call has
        // no valid UUID.
        return {QStringLiteral("transfer"), CallRequestBodies::transferInto(*other)};
    case Handoff::Kind::park:
        return {QStringLiteral("park"), CallRequestBodies::park(to.slot)};
    case Handoff::Kind::drop:
        return {
            QStringLiteral("voicemail-drop"),
            CallRequestBodies::voicemailDrop(to.target, to.ready ? std::optional(to.ready->version) : std::nullopt)};
    }
    return {};
}

} // namespace

// Starts a hand-off only for a live, active call without a transfer under way; otherwise it
// returns without a message. All checks come before the first event, so a refused hand-off leaves
// no call marked.
QCoro::Task<> CallControl::transfer(QString callId, Handoff to)
{
    const std::shared_ptr<LiveCall> call = liveCall(callId);
    if (!call)
        co_return;
    const QString id = call->id;
    const std::optional<CallEntry> entry = CallList::find(m_context->calls(), id);
    // isActive has to come first: it guarantees both the entry and the Active state that the
    // second half dereferences.
    if (!isActive(entry) || entry->state.as<CallState::Active>()->transfer)
        co_return;

    // The legs are the calls that show the hand-off and end with it. Sending A to a number gives
    // {A}; sending A into call B gives {A, B}.
    QSet<QString> legs{id};
    std::optional<QUuid> other;
    QString otherName;
    if (to.kind == Handoff::Kind::call) {
        other = ConnectionRules::callUuid(to.target);
        if (!other)
            co_return;
        const std::optional<CallEntry> otherEntry = CallList::find(m_context->calls(), json::uuidText(*other));
        if (!isActive(otherEntry))
            co_return;
        legs.insert(otherEntry->id);
        otherName = otherEntry->party.name;
    }
    // A voicemail drop needs its prepared data, whose version goes into the request body.
    if (to.kind == Handoff::Kind::drop && !to.ready)
        co_return;

    // The calls show the hand-off before anything is sent.
    const bool drop = to.kind == Handoff::Kind::drop;
    for (const QString &leg : std::as_const(legs))
        m_context->recordCallEvent(CallEvent::transferStarted(leg, false, drop));
    // The entry, the watchdog and this coroutine share this token, so one cancel reaches the
    // waiting watchdog.
    const CancellationToken timer;
    auto transfers = m_transfers;
    // The entry is stored under the handed-off call only, even when there are two legs; the second
    // is found through the set of legs.
    transfers.insert(id,
                     Transfer{ControlRules::handoffSaid(to, entry->party.name, otherName), legs, timer, std::nullopt,
                              ControlRules::handoffParked(to, entry->party.name)});
    setTransfers(std::move(transfers));
    detach(watchTransfer(QPointer(this), legs, timer));

    const auto [tail, body] = handoffRequest(to, other);
    const QString path = QStringLiteral("calls/") + id + u'/' + tail;
    const QString method = QStringLiteral("POST");
    const std::optional<JSONObject> sent = body;
    QPointer self(this);
    std::exception_ptr failure;
    try {
        const MobileCall answer = co_await call->client.fetch<MobileCall>(path, method, sent);
        if (!self)
            co_return;
        // The server may report the call as ending in its answer. The legs are then ended at once,
        // skipping those that ended while the request was out.
        if (answer.status == MobileCallStatus::ending || answer.status == MobileCallStatus::ended) {
            for (const QString &leg : std::as_const(legs)) {
                if (m_context->lives().contains(leg))
                    m_context->endCall(leg, CallState::EndedBy::them);
            }
        }
        // The timer is left running after a good answer, so a hand-off that is accepted but then
        // never finishes is still caught by the watchdog.
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // An uncertain failure stays for the watchdog and the end of the legs.
    if (!self || !ControlRules::isDefinite(failure))
        co_return;
    // Cancelled before the marks are undone, so the watchdog does not record a second failure for
    // the same legs.
    timer.cancel();
    if (m_transfers.contains(id)) {
        auto left = m_transfers;
        left.remove(id);
        setTransfers(std::move(left));
    }
    for (const QString &leg : std::as_const(legs))
        m_context->recordCallEvent(CallEvent::transferFailed(leg, false));
    showToast(ControlRules::shortMessageOr(failure, QString()), true);
}

// Waits for the hand-off period and then records a failure on each leg, unless the token was
// cancelled or the object is gone. Unlike watchMerge it shows no toast and leaves m_transfers
// alone.
QCoro::Task<> CallControl::watchTransfer(QPointer<CallControl> self, QSet<QString> legs, CancellationToken timer)
{
    if (!self)
        co_return;
    ScheduledWait wait(self->m_context->scheduler(), ControlRules::handoffWatch, timer);
    co_await wait;
    if (!self || timer.isCancelled())
        co_return;
    for (const QString &leg : std::as_const(legs))
        self->m_context->recordCallEvent(CallEvent::transferFailed(leg, true));
}

// Not a coroutine itself: it builds the request body from audioFileId right away and returns the
// task of fetchOnCall.
QCoro::Task<VoicemailDropReady> CallControl::prepareVoicemailDrop(QString callId, const QString &audioFileId)
{
    return fetchOnCall<VoicemailDropReady>(std::move(callId), QStringLiteral("voicemail-drop/prepare"),
                                           QStringLiteral("POST"),
                                           CallRequestBodies::voicemailDropPrepare(audioFileId));
}

// Starts a consultation beside the current active call. The order matters: the number of calls is
// checked before the hold, so a refusal does not leave the current call on hold.
QCoro::Task<> CallControl::addCall(QString to, CallParty party)
{
    const std::optional<CallEntry> current = CallList::current(m_context->calls());
    if (!isActive(current))
        co_return;
    // With two live calls a third may be added; with three the user gets a message instead.
    if (CallList::live(m_context->calls()).size() >= 3) {
        showToast(CallControlWords::threeCalls(), true);
        co_return;
    }
    QPointer self(this);
    const bool held = co_await m_context->hold(current->id);
    // If the hold did not succeed, no second call is started.
    if (!self || !held)
        co_return;
    const std::optional<QUuid> first = ConnectionRules::callUuid(current->id);
    if (!first)
        co_return;
    m_context->startOutgoing({.to = to, .party = std::move(party), .consultFor = first, .action = CallClock::now()});
}

// Transfers the first call into the consultation. If B was started to consult for A and B is
// current, this becomes transfer(A, call B), with the checks and watchdog of any other hand-off.
QCoro::Task<> CallControl::completeTransfer()
{
    const std::optional<CallEntry> current = CallList::current(m_context->calls());
    if (!current || !current->consultFor)
        co_return;
    QString first = *current->consultFor;
    Handoff into = Handoff::call(current->id);
    co_await transfer(std::move(first), std::move(into));
}

QCoro::Task<> CallControl::cancelConsult()
{
    const std::optional<CallEntry> current = CallList::current(m_context->calls());
    if (!current || !current->consultFor)
        co_return;
    const QString first = *current->consultFor;
    // The consultation is ended before the first call is resumed, so the two are not both off hold
    // at once.
    m_context->endCall(current->id, CallState::EndedBy::you);
    co_await m_context->resume(first);
}

// Follows the consultFor link in both directions. If B consults for A, asking for A yields B as
// the consultation and asking for B yields A as the first call. Only live calls are considered,
// and the first match in list order is kept.
CallControl::ConsultPartners CallControl::consultPartners(const CallEntry &entry) const
{
    ConsultPartners partners;
    for (const CallEntry &live : CallList::live(m_context->calls())) {
        if (!partners.first && entry.consultFor && live.id == *entry.consultFor)
            partners.first = live;
        if (!partners.consultation && live.consultFor && *live.consultFor == entry.id)
            partners.consultation = live;
    }
    return partners;
}

} // namespace ostrane::coordinator
