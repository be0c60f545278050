// The call lifecycle: holding, resuming and swapping calls, and bringing the server to the hold the
// user last asked for.

#include "coordinator/calls/CallLifecycle.h"

#include "calling/endpoint/CallRequestBodies.h"
#include "calling/endpoint/MobileCall.h"
#include "calling/media/MediaSession.h"
#include "calling/model/CallList.h"
#include "calling/timing/ScheduledWait.h"
#include "calling/timing/SyncScheduler.h"
#include "coordinator/ConnectionRules.h"
#include "foundation/api/APIError.h"
#include "foundation/core/Detach.h"
#include "foundation/core/PathSegment.h"
#include "foundation/json/UuidCodec.h"

#include <array>

namespace ostrane::coordinator {

namespace {

/// The waits between two hold requests, by the failures so far; the last repeats.
constexpr std::array holdRetryWaits{1.0, 2.0, 5.0, 10.0, 30.0};

/// What a failed hold request means: end the call, try again, or give up quietly.
enum class HoldFailure { ended, retry, stop };

// Rethrows the stored exception to sort it by type. The error code is looked at before the status:
// "call_ended" ends the call even with status 503, and "call_not_active" is retried even with 409.
// Another code with 404 gives stop, with 500 or more retry. Anything that is not an APIError is
// retried.
HoldFailure classify(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &api) {
        if (api.code() == u"call_ended")
            return HoldFailure::ended;
        if (api.code() == u"call_not_active" || api.status() >= 500)
            return HoldFailure::retry;
        return HoldFailure::stop;
    } catch (...) {
        return HoldFailure::retry;
    }
}

} // namespace

// A true result means the call and its media are non-null, which hold and resume rely on when they
// dereference them. It holds only until the next co_await.
bool CallLifecycle::mediaOpen(const QString &callId) const
{
    const std::shared_ptr<LiveCall> call = m_lives.value(callId);
    return call && call->media && !call->media->closed();
}

// Shows the hold in the list first, then holds the media, and asks the server only once that
// worked. The result is true when the call is held, also when it already was.
QCoro::Task<bool> CallLifecycle::hold(QString callId)
{
    if (m_context->isListening(callId) || !mediaOpen(callId))
        co_return false;
    const std::optional<CallEntry> entry = CallList::find(m_calls, callId);
    if (!entry || entry->state.kind() != CallState::Kind::active)
        co_return false;
    if (entry->isHeld())
        co_return true;

    // These copies keep the call and its media session alive while the coroutine is suspended,
    // even if endCall drops the map entry.
    const std::shared_ptr<LiveCall> call = m_lives.value(callId);
    const std::shared_ptr<MediaSession> media = call->media;
    recordCallEvent(CallEvent::hold(callId));
    QPointer self(this);
    // A catch handler may not contain co_await, so the outcome is kept in a flag and the recovery
    // runs after the handler.
    bool held = true;
    try {
        co_await media->hold();
    } catch (...) {
        held = false;
    }
    // Evaluated afresh after each wait, as the call may have ended meanwhile. self comes first
    // because the other two checks use this object.
    const auto stillOpen = [&] { return self && isLive(call) && mediaOpen(callId); };
    if (held) {
        if (!stillOpen())
            co_return false;
        wishHold(callId, true);
        co_return true;
    }
    if (stillOpen()) {
        try {
            // entry was copied before the hold, so the microphone returns to the mute state it had
            // then.
            co_await media->resume(entry->muted);
        } catch (...) {
            // Still held in the room; the list says otherwise and the user can try again.
        }
    }
    if (stillOpen()) {
        recordCallEvent(CallEvent::resume(callId));
        showCallToast(QStringLiteral("Couldn't put the call on hold."), true);
    }
    co_return false;
}

// Unlike hold, changes the media before the list, so after a failure the entry still reads as held
// and nothing has to be undone.
QCoro::Task<bool> CallLifecycle::resume(QString callId)
{
    if (!mediaOpen(callId))
        co_return false;
    const std::optional<CallEntry> entry = CallList::find(m_calls, callId);
    if (!entry || !entry->isHeld())
        co_return false;

    const std::shared_ptr<LiveCall> call = m_lives.value(callId);
    QPointer self(this);
    bool resumed = true;
    try {
        co_await call->media->resume(entry->muted);
    } catch (...) {
        resumed = false;
    }
    if (!self || !isLive(call) || !mediaOpen(callId))
        co_return false;
    if (!resumed) {
        showCallToast(QStringLiteral("Couldn't use your microphone. The call is still on hold."), true);
        co_return false;
    }
    recordCallEvent(CallEvent::resume(callId));
    wishHold(callId, false);
    co_return true;
}

// Makes way through holdForAnswer before resuming. If that does not report clear, or the call
// ended during the wait, the held call is left alone.
QCoro::Task<> CallLifecycle::swap(QString callId)
{
    const std::shared_ptr<LiveCall> call = m_lives.value(callId);
    if (!call || !mediaOpen(callId))
        co_return;
    const std::optional<CallEntry> entry = CallList::find(m_calls, callId);
    if (!entry || !entry->isHeld())
        co_return;
    QPointer self(this);
    const bool clear = co_await holdForAnswer();
    if (!self || !clear || !isLive(call) || !mediaOpen(callId))
        co_return;
    co_await resume(callId);
}

void CallLifecycle::wishHold(const QString &callId, bool wanted)
{
    auto wishes = m_wishes;
    // The wish is stored before the loop starts, because syncHold stops when its wanted value
    // differs from the map. If a resume follows a hold, the entry turns from true to false and the
    // hold loop ends at its next check.
    wishes.insert(callId, wanted);
    setWishes(std::move(wishes));
    detach(syncHold(QPointer(this), callId, wanted));
}

// Repeats the request until it succeeds, the wish changes, the call is gone or the failure is not
// worth a retry.
QCoro::Task<> CallLifecycle::syncHold(QPointer<CallLifecycle> self, QString callId, bool wanted)
{
    int failures = 0;
    for (;;) {
        const std::optional<QUuid> uuid = ConnectionRules::callUuid(callId);
        // The default !wanted makes a missing wish count as a changed one: with wanted true and no
        // entry, the lookup gives false and the loop ends.
        if (!self || !self->m_lives.contains(callId) || self->m_wishes.value(callId, !wanted) != wanted || !uuid)
            co_return;
        const std::shared_ptr<LiveCall> call = self->m_lives.value(callId);
        std::optional<MobileCall> answer;
        std::exception_ptr failure;
        try {
            const QString path = QStringLiteral("calls/") + pathSegment(json::uuidText(*uuid))
                + (wanted ? QStringLiteral("/hold") : QStringLiteral("/resume"));
            const QString method = QStringLiteral("POST");
            const std::optional<JSONObject> body = CallRequestBodies::hold();
            answer = co_await call->client.fetch<MobileCall>(path, method, body);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (!failure) {
            // The wish may have turned while the request was out; a late answer must not overwrite
            // what the caller hears now.
            if (self->isLive(call) && self->m_wishes.value(callId, !wanted) == wanted) {
                // After a resume the entry's text is cleared, whatever the server answered.
                const std::optional<QString> hears = wanted ? answer->caller_hears : std::nullopt;
                self->setCalls(CallList::reduce(self->m_calls, CallList::CallerHears{callId, hears},
                                                QDateTime::currentDateTimeUtc()));
                if (!wanted && answer->caller_hears == u"music")
                    self->showCallToast(QStringLiteral("The caller may still hear hold music. If they can't hear "
                                                       "you, hang up and call back."),
                                        true);
            }
            co_return;
        }
        switch (classify(failure)) {
        case HoldFailure::ended:
            self->endCall(callId, CallState::EndedBy::them);
            co_return;
        case HoldFailure::stop:
            co_return;
        case HoldFailure::retry:
            break;
        }
        // The index is the number of failures so far, capped at the last slot: the first failure
        // waits 1 s, the second 2 s, the fifth and later ones 30 s.
        ScheduledWait pause(self->m_scheduler, holdRetryWaits.at(std::size_t(std::min(failures, 4))));
        co_await pause;
        ++failures;
    }
}

} // namespace ostrane::coordinator
