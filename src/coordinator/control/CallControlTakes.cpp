// Call control: taking a queued caller or a callback request, listening to a coworker's call
// and switching the listen mode.

#include "coordinator/control/CallControl.h"

#include "calling/endpoint/CallAdmissions.h"
#include "calling/endpoint/CallRequestBodies.h"
#include "calling/model/CallList.h"
#include "coordinator/CallControlWords.h"
#include "coordinator/control/ControlRules.h"
#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/phone/PhoneNumbers.h"
#include "foundation/session/QuorvelSession.h"

namespace ostrane::coordinator {

// Only builds the request path; the request, its failure toast and the call itself happen in
// runTake. An id that pathSegment refuses with a ValidationError ends here with the same "take
// failed" text, before anything is sent.
QCoro::Task<> CallControl::takeQueueCaller(QString queueId, QString callerId, QString label)
{
    QString path;
    try {
        path = QStringLiteral("live-queues/") + pathSegment(queueId) + QStringLiteral("/callers/")
            + pathSegment(callerId) + QStringLiteral("/take");
    } catch (const ValidationError &) {
        showToast(CallControlWords::takeFailed(label), true);
        co_return;
    }
    // Built before the next statement, because that one moves label away and the failure text
    // needs it.
    QString failure = CallControlWords::takeFailed(label);
    co_await runTake(std::move(path), std::move(failure), std::move(label), false);
}

// Same course as takeQueueCaller, but the final true makes runTake present the call as a callback,
// with the formatted number as the second line.
QCoro::Task<> CallControl::takeCallback(QString requestId, QString label)
{
    QString path;
    try {
        path = QStringLiteral("callback-requests/") + pathSegment(requestId) + QStringLiteral("/take");
    } catch (const ValidationError &) {
        showToast(CallControlWords::callbackFailed(label), true);
        co_return;
    }
    QString failure = CallControlWords::callbackFailed(label);
    co_await runTake(std::move(path), std::move(failure), std::move(label), true);
}

// Two steps: the server grants the take, then placeCall dials the number it named. A take that
// fails therefore never starts a call. The path must arrive complete, since nothing here checks or
// encodes it.
QCoro::Task<> CallControl::runTake(QString path, QString failureText, QString label, bool callback)
{
    const std::optional<QString> endpoint = endpointId();
    if (!endpoint)
        co_return;
    const QPointer<QuorvelSession> session = m_context->session();
    const QString method = QStringLiteral("POST");
    const std::optional<JSONObject> body = CallRequestBodies::take(*endpoint);
    // The object can be destroyed while the request is under way. Every use of a member after the
    // co_await has to come after the check of this pointer.
    QPointer self(this);
    std::optional<TakeAdmission> admission;
    std::exception_ptr failure;
    try {
        admission = co_await session->tenantRequest<TakeAdmission>(path, method, body);
    } catch (...) {
        // Kept instead of handled in place, so that the check for a destroyed object comes before
        // the toast.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Empty exactly when the request threw, so failure is set whenever this branch runs.
    if (!admission) {
        showToast(ControlRules::describeFailure(failure, failureText), true);
        co_return;
    }
    // With the label "Ann", a callback shows "Callback: Ann" above the formatted number, and a
    // queued caller shows "Ann" above "From the queue".
    CallParty party = callback ? CallParty{QStringLiteral("Callback: ") + label, formatPhoneNumber(admission->to), {}}
                               : CallParty{label, QStringLiteral("From the queue"), {}};
    // The take is granted; whatever placing the call decides (its own refusals included) stands.
    QString to = admission->to;
    std::optional<Admission> granted = Admission{Admission::Kind::take, admission->admission};
    QStringList rings = admission->rings;
    co_await m_context->placeCall(std::move(to), std::move(party), std::move(granted), std::move(rings), std::nullopt);
}

// Asks for permission to listen and then places a call of its own that carries the audio. From
// then on two calls matter: callId is the coworker's call, kept in the Listening record, while the
// placed call has its own id.
QCoro::Task<> CallControl::listen(QString callId, QString leg, QString name, CallBarWords::ListenMode mode)
{
    const std::optional<QString> endpoint = endpointId();
    if (!endpoint)
        co_return;
    QString path;
    try {
        path = QStringLiteral("active-calls/") + pathSegment(callId) + QStringLiteral("/listen");
    } catch (const ValidationError &) {
        showToast(CallControlWords::listenFailed(name), true);
        co_return;
    }
    const QPointer<QuorvelSession> session = m_context->session();
    const QString method = QStringLiteral("POST");
    const std::optional<JSONObject> body = CallRequestBodies::listen(leg, *endpoint);
    QPointer self(this);
    std::optional<ListenAdmission> admission;
    std::exception_ptr failure;
    try {
        admission = co_await session->tenantRequest<ListenAdmission>(path, method, body);
    } catch (...) {
        failure = std::current_exception();
    }
    // Comes before the session check below, because showToast needs a living object.
    if (!self)
        co_return;
    if (!admission) {
        // Nothing is shown once the session has gone.
        if (session)
            showToast(ControlRules::describeFailure(failure, CallControlWords::listenFailed(name)), true);
        co_return;
    }
    // The session starts in listen mode; another wanted mode follows once the call connects.
    std::optional<Listening> listening =
        Listening{callId, leg, name, CallBarWords::ListenMode::listen,
                  mode == CallBarWords::ListenMode::listen ? std::nullopt : std::optional(mode)};
    QString to = admission->to;
    CallParty party{name, QStringLiteral("Listening"), {}};
    std::optional<Admission> granted = Admission{Admission::Kind::listen, admission->admission};
    // Stays empty: unlike a take, no ring ids are handed on for a listen.
    QStringList rings;
    co_await m_context->placeCall(std::move(to), std::move(party), std::move(granted), std::move(rings),
                                  std::move(listening));
}

// Here callId is the key in m_listens and in the list of calls, so it means the listener's own
// call; the coworker's call is listening.call. The mode changes in three steps: the server agrees,
// the digit goes out on the own call, and the new mode is recorded. A failure before the digit
// leaves the recorded mode as it was.
QCoro::Task<> CallControl::setListenMode(QString callId, CallBarWords::ListenMode mode)
{
    const auto found = m_listens.constFind(callId);
    if (found == m_listens.cend())
        co_return;
    // Asking for the current mode still has work to do while another mode is pending, since that
    // one must be cancelled below.
    if (found->mode == mode && !found->pending)
        co_return;
    const QPointer<QuorvelSession> session = m_context->session();
    if (!session)
        co_return;
    const std::optional<CallEntry> entry = CallList::find(m_context->calls(), callId);
    // Until the own call is active the wish is only stored. A later wish replaces an earlier one,
    // so just the last is left to apply.
    if (!entry || entry->state.kind() != CallState::Kind::active) {
        changeListens([&](QHash<QString, Listening> &listens) { listens[callId].pending = mode; });
        co_return;
    }
    // Cleared before the comparison below. With mode listen and another mode pending, a request
    // for listen drops the pending one and then stops without asking the server.
    changeListens([&](QHash<QString, Listening> &listens) { listens[callId].pending.reset(); });
    // Read again as a copy: found may no longer be valid after the change above, and the entry can
    // disappear during the request.
    const Listening listening = m_listens.value(callId);
    if (listening.mode == mode)
        co_return;

    QString path;
    try {
        path = QStringLiteral("active-calls/") + pathSegment(listening.call) + QStringLiteral("/listen-mode");
    } catch (const ValidationError &) {
        showToast(CallControlWords::listenModeFailed(CallBarWords::label(mode)), true);
        co_return;
    }
    const QString method = QStringLiteral("POST");
    const std::optional<JSONObject> body = CallRequestBodies::listenMode(listening.leg, CallBarWords::rawValue(mode));
    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await session->tenantRequest<ListenModeAnswer>(path, method, body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The pending wish was cleared earlier, so a failed switch is not repeated by itself.
    if (failure) {
        showToast(ControlRules::shortMessageOr(failure, CallControlWords::listenModeFailed(CallBarWords::label(mode))),
                  true);
        co_return;
    }
    m_context->sendDigit(callId, CallBarWords::keypadDigit(mode));
    // Listening may have ended during the request. Without this check, operator[] would insert an
    // empty entry for a call that is no longer listened to.
    if (m_listens.contains(callId))
        changeListens([&](QHash<QString, Listening> &listens) { listens[callId].mode = mode; });
}

// Takes the object as a guarded pointer argument, which the coroutine frame keeps, so it may be
// started after the object has gone and then does nothing.
QCoro::Task<> CallControl::applyPendingListenMode(QPointer<CallControl> self, QString callId,
                                                  CallBarWords::ListenMode mode)
{
    if (self)
        co_await self->setListenMode(callId, mode);
}

} // namespace ostrane::coordinator
