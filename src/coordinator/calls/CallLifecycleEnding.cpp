// The call lifecycle: ending a call, its hang-up report, and the dismissal of ended calls.

#include "coordinator/calls/CallLifecycle.h"

#include "calling/model/CallList.h"
#include "calling/telemetry/CallClock.h"
#include "calling/telemetry/CallContexts.h"
#include "calling/telemetry/NetworkWatch.h"
#include "calling/telemetry/QualityStore.h"
#include "calling/timing/ScheduledWait.h"
#include "calling/timing/SyncScheduler.h"
#include "coordinator/CallDismissal.h"
#include "coordinator/ConnectionRules.h"
#include "foundation/core/Detach.h"
#include "foundation/json/UuidCodec.h"

namespace ostrane::coordinator {

// Ends live calls and later clears their ended entries. endCall finishes the quality report, drops
// the per-call state, settles hand-offs, records the end, then detaches hangupTask, which uploads
// the report and records that the hang-up is done. Dismissal is a second path: scheduleDismissal
// starts one cancellable wait per call, and dismiss runs when it elapses or when called directly.
// A second endCall for the same id finds no live call and returns.
void CallLifecycle::endCall(QString callId, CallState::EndedBy by)
{
    const std::shared_ptr<LiveCall> call = m_lives.value(callId);
    if (!call)
        return;
    // An id that does not parse as a UUID returns before any state has changed.
    const std::optional<QUuid> uuid = ConnectionRules::callUuid(callId);
    if (!uuid)
        return;

    // The report is finished while the call's context is still at hand.
    std::optional<CallQuality> report;
    if (call->media) {
        if (const auto raw = call->media->qualityReport()) {
            // A missing context is passed on as none; the report is still made.
            const auto context = m_contexts.contexts.constFind(callId);
            report = raw->finish(m_network.kind(), std::nullopt,
                                 context != m_contexts.contexts.cend() ? std::optional(*context) : std::nullopt,
                                 CallClock::now());
        }
    }

    // Every per-call state goes before anything can wait, so late events find no live call.
    m_contexts.contexts.remove(callId);
    auto lives = m_lives;
    lives.remove(callId);
    setLives(std::move(lives));
    // The watch is shared by all live calls: with two calls, ending one leaves it running.
    if (m_lives.isEmpty())
        m_network.stop();
    if (call->task)
        call->task->cancel();
    if (m_wishes.contains(callId)) {
        auto wishes = m_wishes;
        wishes.remove(callId);
        setWishes(std::move(wishes));
    }
    forgetQuietRings(callId);

    // The hand-offs are settled (and the park text kept) before the list hears of the end, so
    // the ended call is dismissed after its park text's delay.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const bool byThem = by == CallState::EndedBy::them;
    // Must be read before callEnded, which settles the hand-offs this answer depends on.
    const bool transferred = byThem && m_context->isHandedOff(callId);
    m_context->callEnded(callId, byThem);
    if (byThem)
        recordCallEvent(CallEvent::remoteEnded(callId, now, transferred));
    else
        recordCallEvent(CallEvent::hangUp(callId, now));

    if (call->media && call->media->close())
        call->media->disconnect();
    // Saved before the upload task starts. Without a registration nothing is saved, but the upload
    // still receives the report.
    if (report && m_context->device())
        m_qualityStore->save(callId, json::uuidText(m_context->device()->id), *report);
    // callId is moved away here, so nothing below may use it.
    detach(hangupTask(call->client, *uuid, report, QPointer(this), std::move(callId)));

    keepCallActivity();
    m_context->updateRinging();
}

void CallLifecycle::forgetQuietRings(const QString &callId)
{
    // Offers are reconciled only when an entry was really removed.
    if (!m_quietRings.contains(callId))
        return;
    auto quietRings = m_quietRings;
    quietRings.remove(callId);
    setQuietRings(std::move(quietRings));
    m_context->reconcileOffers();
}

QCoro::Task<> CallLifecycle::hangupTask(APIClient client, QUuid uuid, std::optional<CallQuality> report,
                                        QPointer<CallLifecycle> self, QString callId)
{
    // The store outlives the coordinator for as long as its upload runs.
    const std::shared_ptr<QualityStore> store = self ? self->m_qualityStore : nullptr;
    if (store)
        co_await store->upload(std::move(client), uuid, std::move(report));
    // The upload may have suspended for long, so both the object's existence and its closing flag
    // are checked again.
    if (!self || self->m_closing)
        co_return;
    self->recordCallEvent(CallEvent::hungUp(callId));
}

void CallLifecycle::scheduleDismissal(QString callId)
{
    const auto entry =
        std::find_if(m_calls.cbegin(), m_calls.cend(), [&](const CallEntry &e) { return e.id == callId; });
    // A call with a pending wait keeps it; a second request does not restart the delay.
    if (entry == m_calls.cend() || m_dismissals.contains(callId))
        return;
    const std::optional<double> delay = CallDismissal::delay(*entry, m_context->isParked(callId));
    if (!delay)
        return;
    const CancellationToken token;
    auto dismissals = m_dismissals;
    // The token is stored before the task starts. The copy in the map and the one in the task must
    // share their cancelled state, since dismiss cancels through the map.
    dismissals.insert(callId, token);
    setDismissals(std::move(dismissals));
    detach(scheduleDismissalTask(QPointer(this), *delay, callId, token));
}

QCoro::Task<> CallLifecycle::scheduleDismissalTask(QPointer<CallLifecycle> self, double delay, QString callId,
                                                   CancellationToken token)
{
    if (!self)
        co_return;
    ScheduledWait pause(self->m_scheduler, delay, token);
    co_await pause;
    if (!self || self->m_closing || token.isCancelled())
        co_return;
    // The wait removes its own entry first, so dismiss finds no token to cancel.
    auto dismissals = self->m_dismissals;
    dismissals.remove(callId);
    self->setDismissals(std::move(dismissals));
    self->dismiss(callId);
}

void CallLifecycle::dismiss(QString callId)
{
    if (m_dismissals.contains(callId)) {
        auto dismissals = m_dismissals;
        // A direct dismissal cancels the pending wait, which then returns without dismissing the
        // call a second time.
        dismissals.take(callId).cancel();
        setDismissals(std::move(dismissals));
    }
    m_context->callDismissed(callId);
    recordCallEvent(CallEvent::dismiss(std::move(callId)));
}

} // namespace ostrane::coordinator
