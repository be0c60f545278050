// The call lifecycle: a call's road from its claim to a joined media room and a confirmed call.

#include "coordinator/calls/CallLifecycle.h"

#include "calling/audio/AudioChoice.h"
#include "calling/endpoint/MediaJoinInfo.h"
#include "calling/endpoint/MobileCall.h"
#include "calling/media/MediaAdapter.h"
#include "calling/media/MediaSession.h"
#include "calling/model/CallList.h"
#include "calling/telemetry/CallClock.h"
#include "calling/telemetry/CallContexts.h"
#include "calling/telemetry/NetworkWatch.h"
#include "calling/timing/ScheduledWait.h"
#include "calling/timing/SyncScheduler.h"
#include "coordinator/ConnectionRules.h"
#include "foundation/api/ServerAddress.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/json/UuidCodec.h"
#include "platform/power/PowerState.h"

#include <QSettings>

namespace ostrane::coordinator {

namespace {

// Builds the path of a call's record, or of an action on it: with the tail "dial" it gives
// calls/<id>/dial, and with no tail calls/<id>. The id goes through pathSegment so that it stays a
// single segment.
QString callPath(const QUuid &uuid, const QString &tail = {})
{
    QString path = QStringLiteral("calls/") + pathSegment(json::uuidText(uuid));
    if (!tail.isEmpty())
        path += u'/' + tail;
    return path;
}

} // namespace

MediaEvents CallLifecycle::mediaEvents(const std::shared_ptr<LiveCall> &call, QUuid uuid, bool incoming)
{
    // Each callback only queues its work on the main thread: a queued call whose coordinator
    // has gone is dropped with it. The LiveCall is held strongly so that a late event of an
    // ended or replaced call can be told apart (isLive).
    QPointer self(this);
    // The queued lambdas below use self without testing it. That holds because the lifecycle is
    // the context object of the queued call, and Qt does not run such a call once its context
    // object is destroyed.
    const auto later = [self](auto work) {
        if (self)
            QMetaObject::invokeMethod(self.data(), std::move(work), Qt::QueuedConnection);
    };
    MediaEvents events;
    events.sipStatus = [self, later, call, incoming](const QString &status) {
        later([self, call, incoming, status] { self->onSipStatus(call, status, incoming); });
    };
    events.sipLeft = [self, later, call] { later([self, call] { self->onSipLeft(call); }); };
    events.reconnecting = [self, later, call, uuid, incoming](double seconds) {
        later([self, call, uuid, incoming, seconds] { self->onMediaReconnecting(call, uuid, incoming, seconds); });
    };
    events.reconnected = [self, later, call, uuid, incoming](bool sipPresent) {
        // confirmAfterReconnect is a coroutine that the queued lambda cannot wait for, so it is
        // detached and goes on by itself.
        later([self, call, uuid, incoming, sipPresent] {
            detach(self->confirmAfterReconnect(call, uuid, incoming, sipPresent));
        });
    };
    events.disconnected = [self, later, call](const QString &reason) {
        later([self, call, reason] { self->onMediaDisconnected(call, reason); });
    };
    events.soundSystemLost = [self, later, call] { later([self, call] { self->onSoundSystemLost(call); }); };
    events.devicesChanged = [self, later] { later([self] { self->onDevicesChanged(); }); };
    events.deviceMissing = [self, later, call](AudioDeviceKind kind) {
        later([self, call, kind] { self->onDeviceMissing(call, kind); });
    };
    events.remoteAudio = [self, later, call] { later([self, call] { self->onRemoteAudio(call); }); };
    return events;
}

// Takes a call through claim, room join and, for an outgoing call, the dial request, then hands
// over to waitForStatus. The coordinator may go or the call may end during any wait, so after each
// one self is tested before a member is touched, and isLive before the call is carried further.
QCoro::Task<> CallLifecycle::connectCall(std::shared_ptr<LiveCall> call, QUuid uuid, bool incoming, Claim claimRequest)
{
    QPointer self(this);
    const QString id = call->id;
    MediaEvents events = mediaEvents(call, uuid, incoming);

    std::optional<MobileCall> record;
    // A catch handler may not contain co_await, so the exception is kept here and dealt with after
    // the try block, where registering again and a second claim can be awaited.
    std::exception_ptr failure;
    try {
        record = co_await claim(call->client, claimRequest, incoming, call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    if (failure && !incoming && ConnectionRules::isAPIStatus(failure, 401)) {
        // The server refused this computer's credential: register again, claim once more.
        try {
            const CallingDeviceRecord recovered = co_await m_context->recoverDevice();
            if (!self)
                co_return;
            // The new client replaces the one in the LiveCall, not just a local copy, because the
            // dial, the status reads and the hang-up all use call->client and would otherwise
            // still send the refused credential.
            call->client = APIClient(ServerAddress::parse(recovered.server, m_allowLocalHTTP), recovered.credential);
            if (!isLive(call))
                co_return;
            record = co_await claim(call->client, claimRequest, false, call);
            // Clearing the 401 lets the call go on. If the second claim or the registration
            // throws, that newer failure takes its place and is the one reported, so there is no
            // third claim.
            failure = nullptr;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
    }
    // The hang-up is sent here because claimed is still false, and failConnection hangs up only
    // claimed calls. It comes before giveUp and does not depend on the call being live.
    if (failure) {
        // Without an answer the claim may still have reached the server.
        if (ConnectionRules::isNetworkFailure(failure))
            hangUpGivenUp(call);
        giveUp(call, ConnectionRules::claimFailure(failure, incoming));
        co_return;
    }
    // Set before the isLive check and the join: from here on failConnection knows that the server
    // holds a call which must be hung up.
    call->claimed = true;

    if (CallContext *context = callContext(id))
        context->recordMark(CallContext::Mark::claimed, CallClock::now());
    if (!isLive(call)) {
        // Ended or replaced while claiming: the server must not keep a call nobody takes.
        hangUpGivenUp(call);
        co_return;
    }
    recordCallEvent(CallEvent::created(id));

    std::optional<MediaJoinInfo> room;
    try {
        room = mediaJoinInfo(*record);
    } catch (const ValidationError &) {
        // The claim succeeded, so giving up here also hangs up on the server through
        // failConnection, unless the call counts as answered and is ended instead.
        giveUp(call, ConnectionRules::couldNotConnect());
        co_return;
    }

    const AudioChoice choice = AudioChoice::load(QSettings(), m_reverseDomain);
    std::shared_ptr<MediaSession> session;
    try {
        const std::optional<QString> identity = ConnectionRules::expectedSipIdentity(id, incoming);
        // A call without a task gets a fresh token that nothing here cancels, so its join runs to
        // its own end.
        const CancellationToken cancellation = call->task.value_or(CancellationToken());
        session =
            co_await m_media.join(room->url, room->token, identity, events, choice.input, choice.output, cancellation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self)
            giveUp(call, ConnectionRules::joinFailure(failure));
        co_return;
    }
    if (!self || !isLive(call)) {
        // The session belongs to nobody.
        if (session->close())
            session->disconnect();
        co_return;
    }

    // Until this is set, setMuted and sendDigit find no session and do nothing.
    call->media = session;
    m_network.start();
    if (CallContext *context = callContext(id); context && !context->joined) {
        const auto entry =
            std::find_if(m_calls.cbegin(), m_calls.cend(), [&](const CallEntry &e) { return e.id == id; });
        // noteMute skips a context that has not joined, so the mute state at the start is taken
        // from the list entry; a missing entry counts as not muted.
        const bool muted = entry != m_calls.cend() && entry->muted;
        const std::optional<int> thermal = m_powerState.thermalLevel();
        context->join(CallClock::now(), m_network.kind(), muted, m_powerState.lowPowerMode(),
                      thermal ? CallContext::thermalName(*thermal) : std::nullopt);
    }
    recordCallEvent(CallEvent::connected(id));

    // An answered offer needs no dial. When dial returns false it has already dealt with the call,
    // so no status reads follow.
    if (!incoming) {
        const bool dialled = co_await dial(call, uuid);
        if (!self || !dialled)
            co_return;
    }
    co_await waitForStatus(call, uuid, incoming);
}

// Sends the claim and, for an incoming call only, repeats it after network failures while
// claimRetryWait still gives a wait. Any other failure, and an outgoing call's first one, goes
// straight to the caller.
QCoro::Task<MobileCall> CallLifecycle::claim(APIClient client, Claim request, bool incoming,
                                             std::shared_ptr<LiveCall> call)
{
    QPointer self(this);
    int attempts = 0;
    for (;;) {
        std::exception_ptr failure;
        try {
            MobileCall record = co_await request(client);
            if (self && incoming) {
                // attempts counts failed tries: after two network failures and a success it is 2,
                // and a claim taken at once records 0.
                if (CallContext *context = callContext(call->id))
                    context->claimRetries = attempts;
            }
            co_return record;
        } catch (...) {
            failure = std::current_exception();
        }
        const std::optional<double> wait = ConnectionRules::claimRetryWait(attempts);
        const auto ours = [&] { return self && m_lives.value(call->id) == call; };
        if (!incoming || !ConnectionRules::isNetworkFailure(failure) || !wait || !ours())
            std::rethrow_exception(failure);
        ScheduledWait pause(m_scheduler, *wait, call->task.value_or(CancellationToken()));
        if (!co_await pause)
            throw CancelledError();
        // The call ended during the pause, so the last network failure is passed on. connectCall
        // then still sends a hang-up, since one of the claims may have arrived.
        if (!ours())
            std::rethrow_exception(failure);
        ++attempts;
    }
}

// Does nothing for a call that has left lives, so late failures may call it freely. An answered
// call ends as if the far side had hung up; one not yet answered fails with the message.
void CallLifecycle::giveUp(const std::shared_ptr<LiveCall> &call, const QString &message)
{
    if (!isLive(call))
        return;
    if (call->answered)
        endCall(call->id, CallState::EndedBy::them);
    else
        failConnection(call, message);
}

void CallLifecycle::failConnection(const std::shared_ptr<LiveCall> &call, const QString &message)
{
    // The call leaves lives before anything else, so a task or media event that runs from now on
    // finds isLive false. setLives takes a whole map, hence the copy.
    auto lives = m_lives;
    lives.remove(call->id);
    setLives(std::move(lives));
    m_contexts.contexts.remove(call->id);
    // The network watch is shared by the calls, so it stops only with the last one.
    if (m_lives.isEmpty())
        m_network.stop();
    if (call->media && call->media->close())
        call->media->disconnect();
    // A call given up after its claim would stay ringing or dialling on the server.
    if (call->claimed)
        hangUpGivenUp(call);
    // A take that never connected keeps no offer quiet.
    forgetQuietRings(call->id);
    recordCallEvent(CallEvent::failed(call->id, message));
    showCallToast(message, true);
    // Runs after lives has shrunk, so the activity is let go if this was the last call.
    keepCallActivity();
    m_context->updateRinging();
}

QCoro::Task<bool> CallLifecycle::dial(std::shared_ptr<LiveCall> call, QUuid uuid)
{
    QPointer self(this);
    std::optional<MobileCall> record;
    std::exception_ptr failure;
    try {
        const QString path = callPath(uuid, QStringLiteral("dial"));
        const QString method = QStringLiteral("POST");
        // Only a call with an admission sends a body, naming what it takes or listens to; a plain
        // call posts none.
        const std::optional<JSONObject> body =
            call->admission ? std::optional(dialBody(*call->admission)) : std::nullopt;
        record = co_await call->client.fetch<MobileCall>(path, method, body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        // The call may have ended or been answered while the request was under way. giveUp ignores
        // the first case and ends the second, so neither shows a dial error.
        if (!isLive(call) || call->answered) {
            giveUp(call, ConnectionRules::couldNotConnect());
            co_return false;
        }
        const ConnectionRules::DialFailure dialFailure = ConnectionRules::dialFailure(failure);
        if (dialFailure.recoverDevice)
            m_context->recoverDeviceInBackground();
        failConnection(call, dialFailure.message);
        co_return false;
    }
    // Returning true means that the server took the dial, not that the call is still live;
    // waitForStatus checks that itself.
    applyCallStatus(call, *record, false);
    co_return true;
}

// Pauses first and reads afterwards, until the call is confirmed or leaves lives. The pause has no
// cancellation token, so an ended call is noticed only once the interval has run out.
QCoro::Task<> CallLifecycle::waitForStatus(std::shared_ptr<LiveCall> call, QUuid uuid, bool incoming)
{
    QPointer self(this);
    const auto waiting = [&] { return self && m_lives.value(call->id) == call && !call->confirmed; };
    while (waiting()) {
        ScheduledWait pause(m_scheduler, ConnectionRules::statusInterval);
        co_await pause;
        if (!waiting())
            co_return;
        co_await readCallStatus(call, uuid, incoming);
    }
}

QCoro::Task<> CallLifecycle::readCallStatus(std::shared_ptr<LiveCall> call, QUuid uuid, bool incoming)
{
    QPointer self(this);
    std::optional<MobileCall> record;
    bool gone = false;
    try {
        const QString path = callPath(uuid);
        const QString method = QStringLiteral("GET");
        record = co_await call->client.fetch<std::optional<MobileCall>>(path, method);
    } catch (const APIError &error) {
        // Only an error that isGone accepts ends the call. Other errors, and a reply without a
        // record, leave it as it is until the next read.
        gone = ConnectionRules::isGone(error);
    } catch (...) {
        // No answer: the call goes on unchanged.
    }
    if (!self || !isLive(call))
        co_return;
    if (gone)
        endCall(call->id, CallState::EndedBy::them);
    else if (record)
        applyCallStatus(call, *record, incoming);
}

QCoro::Task<> CallLifecycle::watchWhileReconnecting(std::shared_ptr<LiveCall> call, QUuid uuid, bool incoming)
{
    // The room may keep trying a call that the server has already ended (the far side hung up
    // while this computer was cut off): the server is asked now and then until the room is back.
    QPointer self(this);
    // Ties this watch to one reconnecting spell: a watch begun in spell 2 stops once the call is
    // in spell 3, even if the entry shows reconnecting again, so old watches do not pile up.
    const int spell = call->reconnectSpell;
    const auto reconnecting = [&] {
        if (!self || !isLive(call) || call->reconnectSpell != spell)
            return false;
        const auto entry =
            std::find_if(m_calls.cbegin(), m_calls.cend(), [&](const CallEntry &e) { return e.id == call->id; });
        return entry != m_calls.cend() && entry->state.isReconnecting();
    };
    while (reconnecting()) {
        ScheduledWait pause(m_scheduler, ConnectionRules::reconnectingCheckInterval,
                            call->task.value_or(CancellationToken()));
        // The room may be back, or the call cancelled, by the end of the pause; either way no
        // further read is sent.
        if (!co_await pause || !reconnecting())
            co_return;
        co_await readCallStatus(call, uuid, incoming);
    }
}

// Asks neither isLive nor claimed, since its callers include calls already ended and claims whose
// outcome is unknown.
void CallLifecycle::hangUpGivenUp(const std::shared_ptr<LiveCall> &call)
{
    const std::optional<QUuid> uuid = ConnectionRules::callUuid(call->id);
    // The id is tested first, so hungUp is set only when a request really goes out. When a failed
    // claim has sent one, a later call for the same LiveCall sends nothing.
    if (uuid && !std::exchange(call->hungUp, true))
        detach(sendHangup(call, *uuid));
}

// Static and holding the LiveCall itself, so the request needs no lifecycle to finish. A failure
// is dropped and hungUp stays set, so the hang-up is not tried again.
QCoro::Task<> CallLifecycle::sendHangup(std::shared_ptr<LiveCall> call, QUuid uuid)
{
    try {
        const QString path = callPath(uuid, QStringLiteral("hangup"));
        APIRequest request{.path = path, .method = QStringLiteral("POST")};
        co_await call->client.request(std::move(request));
    } catch (...) {
        // Nobody waits for this answer.
    }
}

} // namespace ostrane::coordinator
