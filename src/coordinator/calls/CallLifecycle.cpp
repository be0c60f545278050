// The call lifecycle: its state, answering offered calls and placing calls from this computer.

#include "coordinator/calls/CallLifecycle.h"

#include "calling/endpoint/CallRequestBodies.h"
#include "calling/endpoint/MobileCall.h"
#include "calling/media/MediaSession.h"
#include "calling/model/CallList.h"
#include "calling/power/Power.h"
#include "calling/telemetry/CallClock.h"
#include "calling/telemetry/CallContexts.h"
#include "coordinator/CallControlWords.h"
#include "coordinator/CallerWords.h"
#include "coordinator/ConnectionRules.h"
#include "foundation/api/EnvelopeReader.h"
#include "foundation/api/ServerAddress.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/core/PlatformWords.h"
#include "foundation/core/UserText.h"
#include "foundation/json/UuidCodec.h"
#include "platform/power/ProcessActivity.h"
#include "ui/toasts/MacToasts.h"

#include <QLoggingCategory>

namespace ostrane::coordinator {

Q_LOGGING_CATEGORY(lcCalls, "ostrane.coordinator.calls")

namespace {

/// The name of the current call for a refusal, or the fallback when its entry is gone.
QString currentCallName(const QList<CallEntry> &calls, const QString &callId, const QString &fallback)
{
    // The entry can be missing because the id comes from an earlier check of the list. The
    // fallback then keeps the message readable.
    for (const CallEntry &entry : calls) {
        if (entry.id == callId)
            return entry.party.name;
    }
    return fallback;
}

/// The registration can place calls: present, not expired, not being removed.
bool usable(const std::optional<CallingDeviceRecord> &device)
{
    return device && !device->isExpired() && !device->revoking;
}

// For the id X and the action answer this gives calls/X/answer. Only the id is passed through
// pathSegment; the action is inserted as given, so it must already be fit for a path.
QString answeringCallPath(const QString &callId, const QString &action)
{
    return QStringLiteral("calls/") + pathSegment(callId) + u'/' + action;
}

} // namespace

CallLifecycle::CallLifecycle(std::unique_ptr<CallsContext> context, Services services, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_media(services.media)
    , m_ringer(services.ringer)
    , m_power(services.power)
    , m_network(services.network)
    , m_contexts(services.contexts)
    , m_powerState(services.powerState)
    , m_scheduler(services.scheduler)
    , m_qualityStore(std::move(services.qualityStore))
    , m_reverseDomain(std::move(services.reverseDomain))
    , m_allowLocalHTTP(services.allowLocalHTTP)
{
}

CallLifecycle::~CallLifecycle() = default;

// ---- state ----------------------------------------------------------------------------------

void CallLifecycle::setCalls(QList<CallEntry> calls)
{
    storeAndAnnounce(this, m_calls, std::move(calls), &CallLifecycle::callsChanged, false);
}

void CallLifecycle::setLives(QHash<QString, std::shared_ptr<LiveCall>> lives)
{
    storeAndAnnounce(this, m_lives, std::move(lives), &CallLifecycle::livesChanged, true);
}

void CallLifecycle::setAnswering(std::optional<QString> answering)
{
    storeAndAnnounce(this, m_answering, std::move(answering), &CallLifecycle::answeringChanged, false);
}

void CallLifecycle::setAudioDeviceChanges(int count)
{
    storeAndAnnounce(this, m_audioDeviceChanges, count, &CallLifecycle::audioDevicesChanged, false);
}

void CallLifecycle::setDismissals(QHash<QString, CancellationToken> dismissals)
{
    // Emits on each call, without checking whether the new map differs from the old one.
    m_dismissals = std::move(dismissals);
    Q_EMIT dismissalsChanged();
}

void CallLifecycle::setWishes(QHash<QString, bool> wishes)
{
    storeAndAnnounce(this, m_wishes, std::move(wishes), &CallLifecycle::wishesChanged, true);
}

void CallLifecycle::setQuietRings(QHash<QString, QSet<QString>> quietRings)
{
    storeAndAnnounce(this, m_quietRings, std::move(quietRings), &CallLifecycle::quietRingsChanged, true);
}

bool CallLifecycle::isLive(const std::shared_ptr<LiveCall> &call) const
{
    if (!call)
        return false;
    // Compares the object as well as the id. If a call was replaced by another under the same id,
    // the old one is no longer live, so work still holding the old pointer can tell that it is out
    // of date.
    const auto kept = m_lives.constFind(call->id);
    return kept != m_lives.cend() && kept->get() == call.get();
}

JSONObject CallLifecycle::dialBody(const Admission &admission)
{
    // A take admission with id X becomes {"take": "X"}. Any other kind is sent under "listen".
    const QString name = admission.kind == Admission::Kind::take ? QStringLiteral("take") : QStringLiteral("listen");
    return JSONObject{{name, JSONValue(admission.id)}};
}

void CallLifecycle::close()
{
    // Set before the loop, so whatever the cancelled tasks and closed sessions trigger already
    // sees the lifecycle as closing.
    m_closing = true;
    // Calls still up: their media sessions stop reporting and leave their rooms.
    for (const auto &call : std::as_const(m_lives)) {
        if (call->task)
            call->task->cancel();
        // The room is left only when close() returns true. A call may not have a media session
        // yet, hence the null check.
        if (call->media && call->media->close())
            call->media->disconnect();
    }
}

// ---- answering and placing ------------------------------------------------------------------

void CallLifecycle::recordCallEvent(const CallEvent &event)
{
    // The list is reduced before the dismissal is scheduled, so scheduling sees the state this
    // event led to. An event without a call id changes the list at most.
    setCalls(CallList::reduce(m_calls, CallList::Event{event}, QDateTime::currentDateTimeUtc()));
    if (const auto id = event.callId())
        scheduleDismissal(*id);
}

void CallLifecycle::showCallToast(const QString &message, bool isError)
{
    if (MacToasts *toasts = m_context->toasts())
        toasts->show(message, isError, MacToasts::UndoAction());
}

void CallLifecycle::keepCallActivity()
{
    // One activity covers all calls. Going from no calls to one begins it, a second call changes
    // nothing, and only when the last live call is gone is it released. Call this after m_lives
    // changes, since it reads that map.
    if (!m_lives.isEmpty() && !m_power.calling())
        m_power.setCalling(m_power.beginActivity(ProcessActivity::userInitiated, QStringLiteral("On a call")));
    else if (m_lives.isEmpty() && m_power.calling())
        m_power.setCalling(nullptr);
}

std::optional<APIClient> CallLifecycle::callClient(const CallingDeviceRecord &device) const
{
    // A server address that does not validate gives an empty result instead of an exception, and
    // callers then start no call. Other exceptions still pass through.
    try {
        return APIClient(ServerAddress::parse(device.server, m_allowLocalHTTP), device.credential);
    } catch (const ValidationError &) {
        return std::nullopt;
    }
}

// Registers a call locally before anything is sent for it. The caller must have checked that
// m_lives has no such id, because the insert would replace the existing call.
std::shared_ptr<LiveCall> CallLifecycle::beginCall(const QString &callId, APIClient client,
                                                   std::optional<Admission> admission, double action,
                                                   CallList::Add entry)
{
    auto call = std::make_shared<LiveCall>(callId, std::move(client));
    call->admission = std::move(admission);
    call->task = CancellationToken();
    auto lives = m_lives;
    lives.insert(callId, call);
    setLives(std::move(lives));

    CallContext context(false, false);
    context.action = action;
    m_contexts.contexts.insert(callId, context);

    // The live call and its context are stored before the entry is added, so code reacting to the
    // new entry can already find both. The ringing is updated last because it depends on the
    // current call.
    setCalls(CallList::reduce(m_calls, entry, QDateTime::currentDateTimeUtc()));
    keepCallActivity();
    m_context->updateRinging();
    return call;
}

void CallLifecycle::startConnecting(const std::shared_ptr<LiveCall> &call, QUuid uuid, bool incoming, Claim claim)
{
    // Runs detached, so the caller goes on at once. The claim is what later asks the server for
    // the call, which lets answering and placing share the same connecting code.
    detach(connectCall(call, uuid, incoming, std::move(claim)));
}

QCoro::Task<> CallLifecycle::answer(QString offerId)
{
    co_await answerOffer(std::move(offerId), true);
}

// Answers one ringing offer: checks it locally, asks the server whether it still rings, then
// begins the call and starts connecting. With holdFirst the current call is put aside first and
// the whole function runs again.
QCoro::Task<> CallLifecycle::answerOffer(QString offerId, bool holdFirst)
{
    const auto offer = std::find_if(m_context->offers().cbegin(), m_context->offers().cend(), [&](const Offer &o) {
        return o.id == offerId && o.phase == CallBarWords::IncomingPhase::ringing;
    });
    // Only one answer runs at a time. m_answering stays set through the server request below, so a
    // second attempt during that wait ends here.
    if (offer == m_context->offers().cend() || m_answering)
        co_return;
    const std::optional<QUuid> uuid = ConnectionRules::callUuid(offerId);
    if (!uuid)
        co_return;
    if (m_context->microphone() == Microphone::denied) {
        showCallToast(CallControlWords::microphoneDenied(), true);
        co_return;
    }
    const CallList::NewCallCheck blocker = CallList::newCallBlocker(m_calls, true);
    if (blocker.kind == CallList::NewCallCheck::Kind::stillConnecting) {
        showCallToast(CallControlWords::stillConnecting(
                          currentCallName(m_calls, blocker.callId, QStringLiteral("the current call"))),
                      true);
        co_return;
    }
    if (holdFirst && blocker.kind == CallList::NewCallCheck::Kind::holdFirst) {
        // Answering from a window while talking holds the current call first, as "Hold &
        // answer" does; the answer then starts over, its checks included.
        QPointer guard(this);
        // Waiting here may outlive this object, hence the guard. The second run passes false for
        // holdFirst, so it skips this branch and cannot repeat the hold. It searches for the offer
        // again because the caller may have hung up meanwhile.
        const bool clear = co_await holdForAnswer();
        if (guard && clear)
            co_await answerOffer(std::move(offerId), false);
        co_return;
    }

    // Taken after any hold but before the server request, so the time that request takes counts as
    // part of the answer.
    const double action = CallClock::now();
    // A copy: the offers change while the answer waits.
    const Offer chosen = *offer; // NOLINT(performance-unnecessary-copy-initialization)
    const QString callId = json::uuidText(*uuid);
    // Set before the first wait that follows, which closes the gap for a second answer. Each later
    // exit clears it while this object still exists; otherwise further offers could not be
    // answered.
    setAnswering(offerId);
    m_context->updateRinging();

    // Is the call still ringing for this computer?
    QPointer self(this);
    std::optional<MobileCall> record;
    std::exception_ptr failure;
    try {
        // The sync client is preferred. Without one the device's own server and credential are
        // used, and without a device the error thrown here is shown as a toast like any failed
        // request.
        std::optional<APIClient> client = m_context->syncClient();
        if (!client) {
            if (!m_context->device())
                throw ValidationError(QStringLiteral("Calls from ") + PlatformWords::thisComputer()
                                      + QStringLiteral(" are off."));
            client.emplace(ServerAddress::parse(m_context->device()->server, m_allowLocalHTTP),
                           m_context->device()->credential);
        }
        const QString path = QStringLiteral("calls/") + pathSegment(callId);
        const QString method = QStringLiteral("GET");
        record = co_await client->fetch<MobileCall>(path, method);
    } catch (...) {
        // The failure is only stored here because this object may be gone after the wait. It has
        // to pass the self check below before a toast is shown or state is changed.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (const auto text = userText(failure))
            showCallToast(*text, true);
        setAnswering(std::nullopt);
        co_return;
    }
    // The answer goes on only if the status is ringing, claimed_elsewhere is unset or false, and
    // accepted_here is not set. If claimed_elsewhere is true the person reads that it was answered
    // elsewhere; the other cases read as ended.
    if (record->status != MobileCallStatus::ringing || record->claimed_elsewhere.value_or(false)
        || record->accepted_here) {
        showCallToast(record->claimed_elsewhere.value_or(false) ? CallControlWords::answeredElsewhere()
                                                                : CallControlWords::callEnded(),
                      true);
        setAnswering(std::nullopt);
        co_return;
    }

    const CallParty party = coordinator::callerWords(chosen);
    // Built anew from the device as it is after the wait, since it may have been removed or
    // replaced. The answer itself goes out with the device's credential even if the check used the
    // sync client.
    const std::optional<APIClient> client = m_context->device() ? callClient(*m_context->device()) : std::nullopt;
    if (!client || m_lives.contains(callId)) {
        setAnswering(std::nullopt);
        co_return;
    }
    const auto call = beginCall(callId, *client, std::nullopt, action,
                                CallList::Add{callId, record->from_number, true, party, std::nullopt});
    const QUuid id = *uuid;
    // The claim captures only the id by value, so it does not depend on this coroutine, which ends
    // before connecting does.
    startConnecting(call, id, true, [id](APIClient claimClient) { return claimAnswer(std::move(claimClient), id); });
    setAnswering(std::nullopt);
}

QCoro::Task<> CallLifecycle::endAndAnswer(QString offerId)
{
    // The current call is ended before the offer is looked at, so it stays ended even if the
    // answer is then refused.
    if (const auto current = CallList::current(m_calls))
        endCall(current->id, CallState::EndedBy::you);
    co_await answer(std::move(offerId));
}

QCoro::Task<> CallLifecycle::holdAndAnswer(QString offerId)
{
    QPointer self(this);
    if (CallList::current(m_calls)) {
        // False means the current call could not be put aside, and the offer is then left
        // unanswered.
        const bool clear = co_await holdForAnswer();
        if (!self || !clear)
            co_return;
    }
    co_await answerOffer(std::move(offerId), false);
}

QCoro::Task<> CallLifecycle::answerHeld(Offer offer)
{
    co_await holdAndAnswer(offer.id);
}

// Returns true when nothing stands in the way of the answer: there is no current call, a listen
// session was ended, or setAside succeeded. A current call that is not active, for example one
// still connecting, gives false without being touched.
QCoro::Task<bool> CallLifecycle::holdForAnswer()
{
    const auto current = CallList::current(m_calls);
    if (!current)
        co_return true;
    if (m_context->isListening(current->id)) {
        endCall(current->id, CallState::EndedBy::you);
        co_return true;
    }
    if (current->state.kind() != CallState::Kind::active)
        co_return false;
    co_return co_await setAside(current->id);
}

// Makes room for another call by ending a listen session or holding an ordinary call. True means
// that no unheld call with open media remains, which is more than the hold itself having worked.
QCoro::Task<bool> CallLifecycle::setAside(QString callId)
{
    const std::shared_ptr<LiveCall> call = m_lives.value(callId);
    if (call && m_context->isListening(callId)) {
        endCall(callId, CallState::EndedBy::you);
        co_return true;
    }
    if (!call)
        co_return false;

    QPointer self(this);
    const bool held = co_await hold(callId);
    if (!self)
        co_return false;
    // The map is read again after the wait. A different object under the same id is a new call
    // that this hold did not cover.
    const std::shared_ptr<LiveCall> now = m_lives.value(callId);
    if (now && now != call)
        co_return false;
    // A failed hold is accepted if the call has gone or its media has closed, since it no longer
    // occupies the line. If it is still there with open media, the hold really failed.
    const bool closed = call->media && call->media->closed();
    if (!held && now && !closed)
        co_return false;
    // Another call may have come up during the wait. With A held and a new call B unheld on open
    // media the result is false; if B's media is already closed, B does not count.
    for (const CallEntry &entry : CallList::live(m_calls)) {
        if (entry.isHeld())
            continue;
        const std::shared_ptr<LiveCall> live = m_lives.value(entry.id);
        if (!live || !live->media || !live->media->closed())
            co_return false;
    }
    co_return true;
}

QCoro::Task<> CallLifecycle::placeCall(QString to, CallParty party, std::optional<Admission> admission,
                                       QStringList rings, std::optional<Listening> listening,
                                       std::function<void()> onStarted)
{
    // Taken on entry, so time spent holding another call is included in this call's timing.
    const double action = CallClock::now();
    if (m_context->updateRequired()) {
        showCallToast(CallControlWords::updateRequired(), true);
        co_return;
    }
    if (!usable(m_context->device())) {
        showCallToast(CallControlWords::turnOnCallsFirst(), true);
        co_return;
    }
    // Kept by value to compare after the hold below. A new registration has another id, and the
    // call is then dropped instead of being placed from a device the person did not start with.
    const QUuid registration = m_context->device()->id;
    if (m_context->microphone() == Microphone::denied) {
        showCallToast(CallControlWords::microphoneDenied(), true);
        co_return;
    }
    // A listen session is ended before the blocker is worked out, so that it is not treated as a
    // call to hold.
    if (const auto current = CallList::current(m_calls); current && m_context->isListening(current->id))
        endCall(current->id, CallState::EndedBy::you);

    // Captures by reference, which is valid because it is only called inside this coroutine, whose
    // frame keeps the parameters across the wait. onStarted runs only if startOutgoing returned
    // true.
    const auto start = [&] {
        if (startOutgoing({.to = to,
                           .party = party,
                           .admission = admission,
                           .action = action,
                           .rings = rings,
                           .listening = listening})
            && onStarted)
            onStarted();
    };
    const CallList::NewCallCheck blocker = CallList::newCallBlocker(m_calls, false);
    switch (blocker.kind) {
    case CallList::NewCallCheck::Kind::tooMany:
        showCallToast(CallControlWords::threeCalls(), true);
        co_return;
    case CallList::NewCallCheck::Kind::stillConnecting:
        showCallToast(
            CallControlWords::stillConnecting(currentCallName(m_calls, blocker.callId, QStringLiteral("them"))), true);
        co_return;
    case CallList::NewCallCheck::Kind::clear:
        start();
        co_return;
    case CallList::NewCallCheck::Kind::holdFirst:
        break;
    }

    QPointer self(this);
    // The call to put aside is the one the blocker named, and if that fails nothing is placed.
    const bool clear = co_await setAside(blocker.callId);
    if (!self || !clear)
        co_return;
    // The registration may have been replaced while the current call went on hold.
    if (!usable(m_context->device()) || m_context->device()->id != registration)
        co_return;
    start();
}

bool CallLifecycle::startOutgoing(OutgoingCall outgoing)
{
    // The id is made here and not by the server, so the call can be listed before any reply. The
    // same id goes out with the request in placeClaim, which ties the two together.
    const QUuid uuid = QUuid::createUuid();
    const QString callId = json::uuidText(uuid);
    const std::optional<APIClient> client = m_context->device() ? callClient(*m_context->device()) : std::nullopt;
    if (!client || m_lives.contains(callId))
        return false;

    const std::optional<QString> consultId =
        outgoing.consultFor ? std::optional(json::uuidText(*outgoing.consultFor)) : std::nullopt;
    // Only the admission and the party are moved out of outgoing. The number and the consultation
    // id are copied, because the claim below reads them again.
    const auto call = beginCall(callId, *client, std::move(outgoing.admission), outgoing.action,
                                CallList::Add{callId, outgoing.to, false, std::move(outgoing.party), consultId});
    startConnecting(call, uuid, false,
                    [uuid, to = outgoing.to, consultFor = outgoing.consultFor](APIClient claimClient) {
                        return placeClaim(std::move(claimClient), uuid, to, consultFor);
                    });

    if (!outgoing.rings.isEmpty()) {
        QSet<QString> quiet;
        // Upper-casing makes ids that differ only in case count as one: abc and ABC are both kept
        // as ABC. Lookups in this set need upper-case ids.
        for (const QString &ring : std::as_const(outgoing.rings))
            quiet.insert(ring.toUpper());
        auto quietRings = m_quietRings;
        quietRings.insert(callId, quiet);
        setQuietRings(std::move(quietRings));
        // Must follow setQuietRings, because the offers part reads the quiet rings from this
        // object.
        m_context->reconcileOffers();
    }
    if (outgoing.listening) {
        m_context->startListening(callId, *outgoing.listening);
    }
    return true;
}

// Static and with its parameters taken by value, so the request can finish without relying on a
// CallLifecycle that still exists. The coordinator's claimAnswer uses it too.
QCoro::Task<MobileCall> CallLifecycle::claimAnswer(APIClient client, QUuid id)
{
    APIRequest request{.path = answeringCallPath(json::uuidText(id), QStringLiteral("answer")),
                       .method = QStringLiteral("POST")};
    const QByteArray reply = co_await client.request(std::move(request));
    co_return decodeEnvelope<MobileCall>(reply);
}

QCoro::Task<MobileCall> CallLifecycle::placeClaim(APIClient client, QUuid callId, QString to,
                                                  std::optional<QUuid> consultFor)
{
    const QString path = QStringLiteral("calls");
    const QString method = QStringLiteral("POST");
    // consultFor may be empty, which is the case for a call that is not a consultation. The call
    // id in the body is the one startOutgoing created.
    const std::optional<JSONObject> body = CallRequestBodies::placeCall(callId, to, consultFor);
    co_return co_await client.fetch<MobileCall>(path, method, body);
}

} // namespace ostrane::coordinator
