// The offer side of the coordinator: snapshots of the endpoint's calls become offers that ring
// and settle, declines are told to the server (and remembered across restarts), the ringing
// offer is answered from a command, and ringing offers learn which company number was dialed.

#include "coordinator/MacCallCoordinator.h"

#include "calling/audio/AudioChoice.h"
#include "calling/audio/Ringtone.h"
#include "calling/model/CallList.h"
#include "coordinator/offers/DeclineMark.h"
#include "coordinator/offers/OfferReconciliation.h"
#include "dialer/hints/LiveCallLookups.h"
#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/json/UuidCodec.h"
#include "foundation/pipeline/EnvelopeReader.h"
#include "foundation/records/ActiveCalls.h"
#include "foundation/records/PhoneNumberRecord.h"
#include "foundation/session/QuorvelSession.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>

namespace ostrane {

using Phase = CallBarWords::IncomingPhase;

namespace {

/// Seconds between two attempts of a dialed-number lookup.
constexpr double dialedRetrySeconds = 2.0;

QString callPath(const QString &callId, const QString &action)
{
    return QStringLiteral("calls/") + pathSegment(callId) + u'/' + action;
}

/// The id as a call id: the upper-case text of a UUID; none for anything else.
std::optional<QString> canonicalCallId(const QString &id)
{
    try {
        return json::uuidText(json::Codec<QUuid>::decode(QJsonValue(id)));
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}

void detach(QCoro::Task<> task)
{
    QCoro::connect(std::move(task), QCoreApplication::instance(), [] {});
}

} // namespace

// ---- offers ----------------------------------------------------------------------------------

void MacCallCoordinator::receiveCalls(const QList<MobileCall> &calls)
{
    setSnapshot(calls);

    // The server believes this computer took these calls, but it holds none of them: hang each
    // up once per loop run.
    QSet<QString> tornDown = m_tornDown;
    for (const MobileCall &call : calls) {
        const QString id = call.callId();
        if (!call.isInbound() || !call.accepted_here || call.status == MobileCallStatus::ending || m_lives.contains(id)
            || tornDown.contains(id))
            continue;
        tornDown.insert(id);
        if (m_syncClient)
            detach(hangUpStale(*m_syncClient, call));
    }
    setTornDown(std::move(tornDown));

    followUpDecline(calls);
    reconcileOffers();
}

void MacCallCoordinator::followUpDecline(const QList<MobileCall> &calls)
{
    const std::optional<QString> marked = readDeclining();
    if (!marked)
        return;
    const auto call = std::find_if(calls.begin(), calls.end(), [&marked](const MobileCall &c) {
        return c.callId().compare(*marked, Qt::CaseInsensitive) == 0;
    });
    if (call == calls.end() || call->declined_here == true) {
        QSettings settings;
        coordinator::DeclineMark::remove(settings);
    } else if (!call->accepted_here) {
        sendReject(*marked);
    }
}

void MacCallCoordinator::reconcileOffers()
{
    coordinator::OfferExclusions exclusions;
    exclusions.declined = m_declined;
    for (auto it = m_lives.keyBegin(); it != m_lives.keyEnd(); ++it)
        exclusions.live.insert(*it);
    for (const QSet<QString> &quiet : std::as_const(m_quietRings))
        exclusions.quiet.unite(quiet);
    exclusions.updateRequired = appUpdate() && appUpdate()->strength() == AppUpdate::Strength::required;

    coordinator::OfferPass pass =
        coordinator::OfferReconciliation::reconcile(m_snapshot, m_memory, exclusions, m_deviceName, wallNow());
    setMemory(std::move(pass.memory));
    setOffers(std::move(pass.offers));

    for (const Offer &offer : std::as_const(m_offers)) {
        if (offer.phase == Phase::ringing && !m_dialedLookups.contains(offer.id))
            startDialedLookup(offer.id);
    }
    QSet<QString> lookups = m_dialedLookups;
    QHash<QString, QString> dialed = m_dialed;
    for (auto it = lookups.begin(); it != lookups.end();) {
        if (m_memory.contains(*it)) {
            ++it;
            continue;
        }
        dialed.remove(*it);
        it = lookups.erase(it);
    }
    setDialedLookups(std::move(lookups));
    setDialed(std::move(dialed));

    updateSettling();
    updateRinging();
}

void MacCallCoordinator::updateSettling()
{
    const bool settlingOffers = std::any_of(m_offers.begin(), m_offers.end(), [](const Offer &offer) {
        return offer.phase == Phase::answeredElsewhere || offer.phase == Phase::ended;
    });
    if (!settlingOffers) {
        if (m_settling)
            setSettling(nullptr);
        return;
    }
    if (m_settling)
        return;
    setSettling(scheduler().every(1.0, [self = QPointer(this)] {
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self)
                        self->reconcileOffers();
                },
                Qt::QueuedConnection);
    }));
}

void MacCallCoordinator::updateRinging()
{
    if (!ringingOffer()) {
        m_ringer->stop();
        m_ringer->stopCallWaitingBeep();
        return;
    }
    QSettings settings;
    const AudioChoice choice = AudioChoice::load(settings, m_services.reverseDomain);
    if (!CallList::current(m_calls)) {
        m_ringer->stopCallWaitingBeep();
        m_ringer->ring(Ringtone::find(choice.ringtone).id, choice.ring ? choice.ring : choice.output);
    } else {
        m_ringer->stop();
        m_ringer->startCallWaitingBeep(choice.output);
    }
}

QCoro::Task<> MacCallCoordinator::hangUpStale(APIClient client, MobileCall call)
{
    APIRequest request{.path = callPath(call.callId(), QStringLiteral("hangup")), .method = QStringLiteral("POST")};
    try {
        co_await client.request(std::move(request));
    } catch (const std::exception &) {
        // Sent once per loop run; what the server says changes nothing here.
    }
}

std::optional<MacCallCoordinator::Offer> MacCallCoordinator::ringingOffer() const
{
    for (const Offer &offer : m_offers) {
        if (offer.phase == Phase::ringing && offer.id != m_answering)
            return offer;
    }
    return std::nullopt;
}

bool MacCallCoordinator::isRinging(const QString &id) const
{
    return std::any_of(m_offers.begin(), m_offers.end(),
                       [&id](const Offer &offer) { return offer.id == id && offer.phase == Phase::ringing; });
}

QDateTime MacCallCoordinator::wallNow() const
{
    return m_services.clock ? m_services.clock->now() : QDateTime::currentDateTimeUtc();
}

double MacCallCoordinator::wallSeconds() const
{
    return double(wallNow().toMSecsSinceEpoch()) / 1000;
}

// ---- declining, rejecting and claiming -------------------------------------------------------

void MacCallCoordinator::decline(const QString &id)
{
    QSet<QString> declined = m_declined;
    declined.insert(id);
    setDeclined(std::move(declined));
    rememberDeclining(id);
    reconcileOffers();
    sendReject(id);
}

void MacCallCoordinator::declineRinging()
{
    if (const auto offer = ringingOffer())
        decline(offer->id);
}

void MacCallCoordinator::rememberDeclining(const QString &id)
{
    QSettings settings;
    coordinator::DeclineMark::remember(settings, id, wallSeconds());
}

std::optional<QString> MacCallCoordinator::readDeclining() const
{
    const QSettings settings;
    return coordinator::DeclineMark::read(settings, wallSeconds());
}

void MacCallCoordinator::sendReject(const QString &id)
{
    std::optional<APIClient> client = m_syncClient;
    if (!client && m_device) {
        try {
            client.emplace(ServerAddress::parse(m_device->server, allowLocalHTTP()), m_device->credential);
        } catch (const ValidationError &) {
        }
    }
    if (!client || m_declining == id)
        return;
    const std::optional<QString> callId = canonicalCallId(id);
    if (!callId)
        return;
    setDeclining(id);
    detach(rejectCall(*client, id, *callId));
}

QCoro::Task<> MacCallCoordinator::rejectCall(APIClient client, QString id, QString callId)
{
    QPointer self(this);
    bool rejected = true;
    APIRequest request{.path = callPath(callId, QStringLiteral("reject")), .method = QStringLiteral("POST")};
    try {
        co_await client.request(std::move(request));
    } catch (const std::exception &) {
        // Not shown: the mark stays, and the next snapshot that still offers the call sends
        // the reject again.
        rejected = false;
    }
    if (!self)
        co_return;
    setDeclining(std::nullopt);
    if (rejected && readDeclining() == id) {
        QSettings settings;
        coordinator::DeclineMark::remove(settings);
    }
}

QCoro::Task<MobileCall> MacCallCoordinator::claimAnswer(APIClient client, QUuid id)
{
    APIRequest request{.path = callPath(json::uuidText(id), QStringLiteral("answer")),
                       .method = QStringLiteral("POST")};
    const QByteArray reply = co_await client.request(std::move(request));
    co_return decodeEnvelope<MobileCall>(reply);
}

void MacCallCoordinator::clearAnswering()
{
    setAnswering(std::nullopt);
}

void MacCallCoordinator::answerRinging()
{
    if (const auto offer = ringingOffer())
        detach(answerHeld(*offer));
}

// ---- dialed-call lookups ---------------------------------------------------------------------

void MacCallCoordinator::startDialedLookup(const QString &id)
{
    QSet<QString> lookups = m_dialedLookups;
    lookups.insert(id);
    setDialedLookups(std::move(lookups));
    QuorvelSession *session = m_session;
    if (!session || !session->user())
        return;
    const QuorvelUser &user = *session->user();
    if (user.tenant.kind != AccountKind::business || !user.hasService(QuorvelUser::Service::hosted_pbx))
        return;
    detach(lookUpDialed(id, session, std::nullopt));
}

QCoro::Task<> MacCallCoordinator::lookUpDialed(QString id, QPointer<QuorvelSession> session,
                                               std::optional<QList<PhoneNumberRecord>> numbers)
{
    QPointer self(this);
    if (!session || !isRinging(id))
        co_return;
    if (!numbers) {
        try {
            auto read =
                co_await session->tenantRequest<std::optional<QList<PhoneNumberRecord>>>(QStringLiteral("numbers"));
            numbers = std::move(read);
        } catch (const std::exception &) {
            // Counts as not read; the next attempt asks again.
        }
        if (!self || !session)
            co_return;
    }
    std::optional<ActiveCalls> active;
    try {
        active = co_await session->tenantRequest<std::optional<ActiveCalls>>(QStringLiteral("active-calls"));
    } catch (const std::exception &) {
        // Counts as an answer without calls.
    }
    if (!self)
        co_return;
    if (numbers) {
        if (const auto call = Dialer::liveCallMatch(active, id)) {
            if (const auto label = Dialer::dialedNumberLabel(*call, *numbers)) {
                QHash<QString, QString> dialed = m_dialed;
                dialed.insert(id, *label);
                setDialed(std::move(dialed));
            }
            co_return;
        }
    }
    scheduler().after(dialedRetrySeconds, [self, id, session, numbers] {
        if (self)
            detach(self->lookUpDialed(id, session, numbers));
    });
}

} // namespace ostrane
