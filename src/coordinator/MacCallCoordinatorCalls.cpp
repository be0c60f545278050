// Call control: answering offered calls and placing calls from this computer.

#include "coordinator/MacCallCoordinator.h"

#include "calling/endpoint/CallRequestBodies.h"
#include "calling/endpoint/MobileCall.h"
#include "calling/model/CallList.h"
#include "calling/power/Power.h"
#include "calling/sync/IncomingSync.h"
#include "calling/telemetry/CallClock.h"
#include "calling/telemetry/CallContexts.h"
#include "coordinator/CallControlTexts.h"
#include "coordinator/CallerWords.h"
#include "coordinator/ConnectionRules.h"
#include "coordinator/control/CallControl.h"
#include "foundation/api/AppUpdate.h"
#include "foundation/api/ServerAddress.h"
#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/core/PlatformWords.h"
#include "foundation/core/UserText.h"
#include "foundation/json/UuidCodec.h"
#include "platform/power/ProcessActivity.h"
#include "ui/toasts/MacToasts.h"

#include <QLoggingCategory>

namespace ostrane {

namespace ConnectionRules = coordinator::ConnectionRules;
namespace CallControlTexts = coordinator::CallControlTexts;

Q_LOGGING_CATEGORY(lcCalls, "ostrane.coordinator.calls")

namespace {

using namespace coordinator;

/// The name of the current call for a refusal, or the fallback when its entry is gone.
QString currentCallName(const QList<CallEntry> &calls, const QString &callId, const QString &fallback)
{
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

} // namespace

void MacCallCoordinator::recordCallEvent(const CallEvent &event)
{
    setCalls(CallList::reduce(m_calls, CallList::Event{event}, QDateTime::currentDateTimeUtc()));
    if (const auto id = event.callId())
        scheduleDismissal(*id);
}

void MacCallCoordinator::showCallToast(const QString &message, bool isError)
{
    if (m_toasts)
        m_toasts->show(message, isError, MacToasts::UndoAction());
}

void MacCallCoordinator::keepCallActivity()
{
    if (!m_lives.isEmpty() && !m_power->calling())
        m_power->setCalling(m_power->beginActivity(ProcessActivity::userInitiated, QStringLiteral("On a call")));
    else if (m_lives.isEmpty() && m_power->calling())
        m_power->setCalling(nullptr);
}

std::optional<APIClient> MacCallCoordinator::callClient(const CallingDeviceRecord &device) const
{
    try {
        return APIClient(ServerAddress::parse(device.server, allowLocalHTTP()), device.credential);
    } catch (const ValidationError &) {
        return std::nullopt;
    }
}

std::shared_ptr<MacCallCoordinator::LiveCall> MacCallCoordinator::beginCall(const QString &callId, APIClient client,
                                                                            std::optional<Admission> admission,
                                                                            double action, CallList::Add entry)
{
    auto call = std::make_shared<LiveCall>(callId, std::move(client));
    call->admission = std::move(admission);
    call->task = CancellationToken();
    auto lives = m_lives;
    lives.insert(callId, call);
    setLives(std::move(lives));

    CallContext context(false, false);
    context.action = action;
    m_contexts->contexts.insert(callId, context);

    setCalls(CallList::reduce(m_calls, entry, QDateTime::currentDateTimeUtc()));
    keepCallActivity();
    updateRinging();
    return call;
}

void MacCallCoordinator::startConnecting(const std::shared_ptr<LiveCall> &call, QUuid uuid, bool incoming, Claim claim)
{
    QCoro::connect(connectCall(call, uuid, incoming, std::move(claim)), this, [] {});
}

QCoro::Task<> MacCallCoordinator::answer(QString offerId)
{
    co_await answerOffer(std::move(offerId), true);
}

QCoro::Task<> MacCallCoordinator::answerOffer(QString offerId, bool holdFirst)
{
    const auto offer = std::find_if(offers().cbegin(), offers().cend(), [&](const Offer &o) {
        return o.id == offerId && o.phase == CallBarWords::IncomingPhase::ringing;
    });
    if (offer == offers().cend() || m_answering)
        co_return;
    const std::optional<QUuid> uuid = ConnectionRules::callUuid(offerId);
    if (!uuid)
        co_return;
    if (microphone() == Microphone::denied) {
        showCallToast(CallControlTexts::microphoneDenied(), true);
        co_return;
    }
    const CallList::NewCallCheck blocker = CallList::newCallBlocker(m_calls, true);
    if (blocker.kind == CallList::NewCallCheck::Kind::stillConnecting) {
        showCallToast(CallControlTexts::stillConnecting(
                          currentCallName(m_calls, blocker.callId, QStringLiteral("the current call"))),
                      true);
        co_return;
    }
    if (holdFirst && blocker.kind == CallList::NewCallCheck::Kind::holdFirst) {
        // Answering from a window while talking holds the current call first, as "Hold &
        // answer" does; the answer then starts over, its checks included.
        QPointer guard(this);
        const bool clear = co_await holdForAnswer();
        if (guard && clear)
            co_await answerOffer(std::move(offerId), false);
        co_return;
    }

    const double action = CallClock::now();
    // A copy: the offers change while the answer waits.
    const Offer chosen = *offer; // NOLINT(performance-unnecessary-copy-initialization)
    const QString callId = json::uuidText(*uuid);
    setAnswering(offerId);
    updateRinging();

    // Is the call still ringing for this computer?
    QPointer self(this);
    std::optional<MobileCall> record;
    std::exception_ptr failure;
    try {
        std::optional<APIClient> client = m_syncClient;
        if (!client) {
            if (!device())
                throw ValidationError(QStringLiteral("Calls from ") + PlatformWords::thisComputer()
                                      + QStringLiteral(" are off."));
            client.emplace(ServerAddress::parse(device()->server, allowLocalHTTP()), device()->credential);
        }
        const QString path = QStringLiteral("calls/") + pathSegment(callId);
        const QString method = QStringLiteral("GET");
        record = co_await client->fetch<MobileCall>(path, method);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (const auto text = userText(failure))
            showCallToast(*text, true);
        clearAnswering();
        co_return;
    }
    if (record->status != MobileCallStatus::ringing || record->claimed_elsewhere.value_or(false)
        || record->accepted_here) {
        showCallToast(record->claimed_elsewhere.value_or(false) ? CallControlTexts::answeredElsewhere()
                                                                : CallControlTexts::callEnded(),
                      true);
        clearAnswering();
        co_return;
    }

    const CallParty party = coordinator::callerWords(chosen);
    const std::optional<APIClient> client = device() ? callClient(*device()) : std::nullopt;
    if (!client || m_lives.contains(callId)) {
        clearAnswering();
        co_return;
    }
    const auto call = beginCall(callId, *client, std::nullopt, action,
                                CallList::Add{callId, record->from_number, true, party, std::nullopt});
    const QUuid id = *uuid;
    startConnecting(call, id, true, [id](APIClient claimClient) { return claimAnswer(std::move(claimClient), id); });
    clearAnswering();
}

QCoro::Task<> MacCallCoordinator::endAndAnswer(QString offerId)
{
    if (const auto current = CallList::current(m_calls))
        endCall(current->id, CallState::EndedBy::you);
    co_await answer(std::move(offerId));
}

QCoro::Task<> MacCallCoordinator::holdAndAnswer(QString offerId)
{
    QPointer self(this);
    if (CallList::current(m_calls)) {
        const bool clear = co_await holdForAnswer();
        if (!self || !clear)
            co_return;
    }
    co_await answerOffer(std::move(offerId), false);
}

QCoro::Task<> MacCallCoordinator::answerHeld(Offer offer)
{
    co_await holdAndAnswer(offer.id);
}

QCoro::Task<bool> MacCallCoordinator::holdForAnswer()
{
    const auto current = CallList::current(m_calls);
    if (!current)
        co_return true;
    if (listens().contains(current->id)) {
        endCall(current->id, CallState::EndedBy::you);
        co_return true;
    }
    if (current->state.kind() != CallState::Kind::active)
        co_return false;
    co_return co_await setAside(current->id);
}

QCoro::Task<bool> MacCallCoordinator::setAside(QString callId)
{
    const std::shared_ptr<LiveCall> call = m_lives.value(callId);
    if (call && listens().contains(callId)) {
        endCall(callId, CallState::EndedBy::you);
        co_return true;
    }
    if (!call)
        co_return false;

    QPointer self(this);
    const bool held = co_await hold(callId);
    if (!self)
        co_return false;
    const std::shared_ptr<LiveCall> now = m_lives.value(callId);
    if (now && now != call)
        co_return false;
    const bool closed = call->media && call->media->closed();
    if (!held && now && !closed)
        co_return false;
    for (const CallEntry &entry : CallList::live(m_calls)) {
        if (entry.isHeld())
            continue;
        const std::shared_ptr<LiveCall> live = m_lives.value(entry.id);
        if (!live || !live->media || !live->media->closed())
            co_return false;
    }
    co_return true;
}

QCoro::Task<> MacCallCoordinator::placeCall(QString to, CallParty party, std::optional<Admission> admission,
                                            QStringList rings, std::optional<Listening> listening,
                                            std::function<void()> onStarted)
{
    const double action = CallClock::now();
    if (appUpdate() && appUpdate()->strength() == AppUpdate::Strength::required) {
        showCallToast(CallControlTexts::updateRequired(), true);
        co_return;
    }
    if (!usable(device())) {
        showCallToast(CallControlTexts::turnOnCallsFirst(), true);
        co_return;
    }
    const QUuid registration = device()->id;
    if (microphone() == Microphone::denied) {
        showCallToast(CallControlTexts::microphoneDenied(), true);
        co_return;
    }
    if (const auto current = CallList::current(m_calls); current && listens().contains(current->id))
        endCall(current->id, CallState::EndedBy::you);

    const auto start = [&] {
        if (startOutgoing(to, party, std::nullopt, admission, action, rings, listening) && onStarted)
            onStarted();
    };
    const CallList::NewCallCheck blocker = CallList::newCallBlocker(m_calls, false);
    switch (blocker.kind) {
    case CallList::NewCallCheck::Kind::tooMany:
        showCallToast(CallControlTexts::threeCalls(), true);
        co_return;
    case CallList::NewCallCheck::Kind::stillConnecting:
        showCallToast(
            CallControlTexts::stillConnecting(currentCallName(m_calls, blocker.callId, QStringLiteral("them"))), true);
        co_return;
    case CallList::NewCallCheck::Kind::clear:
        start();
        co_return;
    case CallList::NewCallCheck::Kind::holdFirst:
        break;
    }

    QPointer self(this);
    const bool clear = co_await setAside(blocker.callId);
    if (!self || !clear)
        co_return;
    // The registration may have been replaced while the current call went on hold.
    if (!usable(device()) || device()->id != registration)
        co_return;
    start();
}

bool MacCallCoordinator::startOutgoing(const QString &to, CallParty party, std::optional<QUuid> consultFor,
                                       std::optional<Admission> admission, double action, QStringList rings,
                                       std::optional<Listening> listening)
{
    const QUuid uuid = QUuid::createUuid();
    const QString callId = json::uuidText(uuid);
    const std::optional<APIClient> client = device() ? callClient(*device()) : std::nullopt;
    if (!client || m_lives.contains(callId))
        return false;

    const std::optional<QString> consultId = consultFor ? std::optional(json::uuidText(*consultFor)) : std::nullopt;
    const auto call = beginCall(callId, *client, std::move(admission), action,
                                CallList::Add{callId, to, false, std::move(party), consultId});
    startConnecting(call, uuid, false, [uuid, to, consultFor](APIClient claimClient) {
        return placeClaim(std::move(claimClient), uuid, to, consultFor);
    });

    if (!rings.isEmpty()) {
        QSet<QString> quiet;
        for (const QString &ring : std::as_const(rings))
            quiet.insert(ring.toUpper());
        auto quietRings = m_quietRings;
        quietRings.insert(callId, quiet);
        setQuietRings(std::move(quietRings));
        reconcileOffers();
    }
    if (listening) {
        m_control->changeListens([&](QHash<QString, Listening> &listens) { listens.insert(callId, *listening); });
    }
    return true;
}

QCoro::Task<MobileCall> MacCallCoordinator::placeClaim(APIClient client, QUuid callId, QString to,
                                                       std::optional<QUuid> consultFor)
{
    const QString path = QStringLiteral("calls");
    const QString method = QStringLiteral("POST");
    const std::optional<JSONObject> body = CallRequestBodies::placeCall(callId, to, consultFor);
    co_return co_await client.fetch<MobileCall>(path, method, body);
}

} // namespace ostrane
