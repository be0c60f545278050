// Call control: reading a call's recording state after its media connects, and asking the
// server to pause, resume or stop the recording.

#include "coordinator/control/CallControl.h"

#include "calling/endpoint/CallRequestBodies.h"
#include "calling/timing/ScheduledWait.h"
#include "calling/timing/SyncScheduler.h"
#include "coordinator/control/ControlRules.h"
#include "foundation/api/APIError.h"
#include "foundation/core/Detach.h"

#include <array>

namespace ostrane::coordinator {

namespace {

/// The reads after the first one, in seconds from the start of the polling: a read that
/// outlasts a gap makes the next one follow at once.
constexpr std::array recordingReadDeadlines{1.0, 2.0, 4.0};

} // namespace

// Keeps the recording state of each call, filled from two sources: a short series of reads and the
// answers to recording actions. Both store their result through applyRecordingView, which ignores
// calls that are no longer live. m_recordingOut holds the calls with an action under way and
// admits one per call, while m_recordingReads holds the token of each call's polling. A call
// without stored state yields a default Recording.
Recording CallControl::recording(const QString &callId) const
{
    return m_recordings.value(callId);
}

// Sends one action at a time per call; a second one is dropped without a message until the first
// has finished. The pending action is stored before the request goes out, creating the call's
// entry if there is none.
void CallControl::changeRecording(const QString &callId, QString action)
{
    const std::shared_ptr<LiveCall> call = liveCall(callId);
    if (!call || m_recordingOut.contains(call->id))
        return;
    auto out = m_recordingOut;
    out.insert(call->id);
    setRecordingOut(std::move(out));
    changeRecordings([&](QHash<QString, Recording> &recordings) { recordings[call->id].pending = action; });
    detach(sendRecordingAction(QPointer(this), call, std::move(action)));
}

// Posts the action and stores the view from the answer. While the object exists, success and
// failure both end in finishRecordingAction; without it the call would stay in m_recordingOut and
// accept no further action.
QCoro::Task<> CallControl::sendRecordingAction(QPointer<CallControl> self, std::shared_ptr<LiveCall> call,
                                               QString action)
{
    const QString path = QStringLiteral("calls/") + call->id + QStringLiteral("/recording");
    const QString method = QStringLiteral("POST");
    const std::optional<JSONObject> body = CallRequestBodies::recordingAction(action);
    std::exception_ptr failure;
    try {
        const CallRecordingView view = co_await call->client.fetch<CallRecordingView>(path, method, body);
        if (!self)
            co_return;
        self->applyRecordingView(call->id, view);
        self->finishRecordingAction(call->id);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    const CallBarWords::RecordingError wording = CallBarWords::recordingError(ControlRules::errorCode(failure));
    self->showToast(wording.message, true);
    try {
        // Rethrown to reach the APIError type, whose detail may carry the actual recording state.
        // Other exceptions need nothing more, as the toast has already been shown.
        std::rethrow_exception(failure);
    } catch (const APIError &error) {
        if (error.detail() && error.detail()->recording)
            self->applyRecordingView(call->id, *error.detail()->recording);
    } catch (...) {
    }
    // The state is read again before the action is finished, so no new action can start on this
    // call in the meantime.
    if (wording.recheck) {
        co_await self->readRecording(call->id);
        if (!self)
            co_return;
    }
    self->finishRecordingAction(call->id);
}

void CallControl::finishRecordingAction(const QString &callId)
{
    auto out = m_recordingOut;
    out.remove(callId);
    setRecordingOut(std::move(out));
    // The lookup by operator[] would create an entry for a call that has none, so its presence is
    // checked first.
    if (m_recordings.contains(callId))
        changeRecordings([&](QHash<QString, Recording> &recordings) { recordings[callId].pending.reset(); });
}

QCoro::Task<> CallControl::readRecording(QString callId)
{
    const std::shared_ptr<LiveCall> call = liveCall(callId);
    if (!call)
        co_return;
    const QString path = QStringLiteral("calls/") + call->id + QStringLiteral("/recording");
    const QString get = QStringLiteral("GET");
    QPointer self(this);
    std::optional<CallRecordingView> view;
    try {
        view = co_await call->client.fetch<std::optional<CallRecordingView>>(path, get);
    } catch (...) {
        co_return; // A failed read changes nothing; the next one may tell.
    }
    if (self && view)
        applyRecordingView(call->id, *view);
}

void CallControl::applyRecordingView(const QString &callId, const CallRecordingView &view)
{
    // A late answer for an ended call would otherwise create its entry again.
    if (!m_context->lives().contains(callId))
        return;
    changeRecordings([&](QHash<QString, Recording> &recordings) {
        Recording &entry = recordings[callId];
        // A change can only be told against an earlier view, so the first view sets no message. If
        // the comparison yields none, the previous message stays.
        if (entry.view) {
            if (auto said = CallBarWords::recordingChange(*entry.view, view))
                entry.said = std::move(said);
        }
        entry.view = view;
    });
}

// Starts at most one polling while the call's id is in m_recordingReads. The polling does not
// remove the id when it ends, so a repeated request during that time does nothing.
void CallControl::startRecordingPoll(const QString &callId)
{
    if (m_recordingReads.contains(callId))
        return;
    const CancellationToken token;
    auto reads = m_recordingReads;
    reads.insert(callId, token);
    setRecordingReads(std::move(reads));
    detach(pollRecording(QPointer(this), callId, token));
}

// Reads at once, then at 1, 2 and 4 seconds after the start, until the call is seen to be
// recording. If the first read takes 1.5 seconds, the second follows immediately; if that one ends
// at 1.7, the wait for the third is 0.3 seconds.
QCoro::Task<> CallControl::pollRecording(QPointer<CallControl> self, QString callId, CancellationToken token)
{
    if (!self)
        co_return;
    const double start = self->m_context->scheduler().now();
    co_await self->readRecording(callId);
    for (const double deadline : recordingReadDeadlines) {
        if (!self || token.isCancelled())
            co_return;
        // A deadline that has passed during a slow read is not waited for.
        SyncScheduler &scheduler = self->m_context->scheduler();
        if (const double left = start + deadline - scheduler.now(); left > 0) {
            ScheduledWait wait(scheduler, left, token);
            if (!co_await wait || !self || token.isCancelled())
                co_return;
        }
        // Looks at the stored state rather than the last read, so a view from a recording action
        // can end the polling too. A view that does not say whether it is recording counts as not
        // recording.
        const auto known = self->m_recordings.constFind(callId);
        if (known != self->m_recordings.cend() && known->view && known->view->recording.value_or(false))
            co_return;
        co_await self->readRecording(callId);
    }
}

} // namespace ostrane::coordinator
