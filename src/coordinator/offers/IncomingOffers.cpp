// The offer side of the coordinator: snapshots of the endpoint's calls become offers that ring
// and settle, declines are told to the server (and remembered across restarts), and ringing
// offers learn which company number was dialed.

#include "coordinator/offers/IncomingOffers.h"

#include "calling/endpoint/MobileCall.h"
#include "calling/timing/SyncScheduler.h"
#include "coordinator/offers/DeclineMark.h"
#include "coordinator/offers/OfferReconciliation.h"
#include "dialer/hints/LiveCallLookups.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/json/UuidCodec.h"
#include "foundation/records/ActiveCalls.h"
#include "foundation/session/QuorvelSession.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>

namespace ostrane::coordinator {

using Phase = CallBarWords::IncomingPhase;

namespace {

/// Seconds between two attempts of a dialed-number lookup.
constexpr double dialedRetrySeconds = 2.0;

QString offerCallPath(const QString &callId, const QString &action)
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

} // namespace

IncomingOffers::IncomingOffers(std::unique_ptr<OffersContext> context, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
{
}

// Stops whichever timers are still running. Their actions also hold guarded pointers, which covers
// a reconcile already queued in the event loop.
IncomingOffers::~IncomingOffers()
{
    if (m_settling)
        m_settling->invalidate();
    if (m_expiry)
        m_expiry->invalidate();
    if (m_dialedRetry)
        m_dialedRetry->invalidate();
}

// ---- state ----------------------------------------------------------------------------------

void IncomingOffers::setSnapshot(QList<MobileCall> snapshot)
{
    storeAndAnnounce(this, m_snapshot, std::move(snapshot), &IncomingOffers::snapshotChanged, true);
}

void IncomingOffers::setOffers(QList<Offer> offers)
{
    storeAndAnnounce(this, m_offers, std::move(offers), &IncomingOffers::offersChanged, false);
}

void IncomingOffers::setMemory(QHash<QString, RememberedOffer> memory)
{
    storeAndAnnounce(this, m_memory, std::move(memory), &IncomingOffers::memoryChanged, true);
}

void IncomingOffers::setDeclined(QSet<QString> declined)
{
    storeAndAnnounce(this, m_declined, std::move(declined), &IncomingOffers::declinedChanged, true);
}

void IncomingOffers::setDeclining(std::optional<QString> declining)
{
    storeAndAnnounce(this, m_declining, std::move(declining), &IncomingOffers::decliningChanged, true);
}

void IncomingOffers::setTornDown(QSet<QString> tornDown)
{
    storeAndAnnounce(this, m_tornDown, std::move(tornDown), &IncomingOffers::tornDownChanged, true);
}

void IncomingOffers::setSettling(std::unique_ptr<SyncTimer> settling)
{
    // Two owning pointers match here only when both are empty, so clearing a timer that is not
    // there announces nothing.
    if (m_settling == settling)
        return; // both none: the same value
    if (m_settling)
        m_settling->invalidate();
    m_settling = std::move(settling);
    Q_EMIT settlingChanged();
}

void IncomingOffers::setDialed(QHash<QString, QString> dialed)
{
    storeAndAnnounce(this, m_dialed, std::move(dialed), &IncomingOffers::dialedChanged, false);
}

void IncomingOffers::setDialedLookups(QSet<QString> lookups)
{
    storeAndAnnounce(this, m_dialedLookups, std::move(lookups), &IncomingOffers::dialedLookupsChanged, true);
}

// ---- offers ----------------------------------------------------------------------------------

void IncomingOffers::receiveCalls(const QList<MobileCall> &calls)
{
    // Stored first, because reconcileOffers at the end works from m_snapshot and not from the
    // argument.
    setSnapshot(calls);

    // The server believes this computer took these calls, but it holds none of them: hang each
    // up once per loop run.
    QSet<QString> tornDown = m_tornDown;
    for (const MobileCall &call : calls) {
        const QString id = call.callId();
        // Left alone are outbound calls, calls not taken here, calls already ending, calls held
        // here and calls hung up before.
        if (!call.isInbound() || !call.accepted_here || call.status == MobileCallStatus::ending
            || m_context->lives().contains(id) || tornDown.contains(id))
            continue;
        // The local set grows during the loop, so an id that appears twice in one snapshot is hung
        // up once.
        tornDown.insert(id);
        if (m_context->syncClient())
            detach(hangUpStale(*m_context->syncClient(), call));
    }
    setTornDown(std::move(tornDown));

    followUpDecline(calls);
    reconcileOffers();
}

// Settles what an earlier decline still owes, even one made before a restart. The mark goes once
// the call has left the snapshot or the server shows it as declined here. A call still on offer
// gets the reject again. For a call accepted here neither happens, and the mark simply runs out.
void IncomingOffers::followUpDecline(const QList<MobileCall> &calls)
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

// Gathers what must not ring, lets OfferReconciliation compute the new state, and stores it before
// anything else runs. The order matters: the lookups, the clean-up and the settling timer below
// read m_offers and m_memory and would otherwise act on the previous pass.
void IncomingOffers::reconcileOffers()
{
    coordinator::OfferExclusions exclusions;
    exclusions.declined = m_declined;
    for (auto it = m_context->lives().keyBegin(); it != m_context->lives().keyEnd(); ++it)
        exclusions.live.insert(*it);
    for (const QSet<QString> &quiet : std::as_const(m_context->quietRings()))
        exclusions.quiet.unite(quiet);
    exclusions.updateRequired = m_context->updateRequired();

    coordinator::OfferPass pass = coordinator::OfferReconciliation::reconcile(m_snapshot, m_memory, exclusions,
                                                                              m_context->deviceName(), wallNow());
    setMemory(std::move(pass.memory));
    setOffers(std::move(pass.offers));
    if (m_expiry)
        m_expiry->invalidate();
    // The timer is set anew in each pass, as the nearest expiry may have changed. An expiry 2500
    // ms ahead gives 2.5 seconds; one already past gives 0 instead of a negative delay.
    m_expiry = pass.nextExpiry ? m_context->scheduler().after(
                   std::max(0.0, double(wallNow().msecsTo(*pass.nextExpiry)) / 1000), reconcileSoon())
                               : nullptr;

    // startDialedLookup adds the id to m_dialedLookups, so an offer that rings through many passes
    // is registered once.
    for (const Offer &offer : std::as_const(m_offers)) {
        if (offer.phase == Phase::ringing && !m_dialedLookups.contains(offer.id))
            startDialedLookup(offer.id);
    }
    // Goes by the memory, not by the visible offers: a label lasts as long as its offer is
    // remembered. Once it is forgotten, the same id ringing again starts a new lookup.
    QSet<QString> lookups = m_dialedLookups;
    QHash<QString, QString> dialed = m_dialed;
    for (auto it = lookups.begin(); it != lookups.end();) {
        if (m_memory.contains(*it)) {
            ++it;
            continue;
        }
        // Must come before the erase, which invalidates the iterator that supplies the id.
        dialed.remove(*it);
        it = lookups.erase(it);
    }
    setDialedLookups(std::move(lookups));
    setDialed(std::move(dialed));

    updateSettling();
    m_context->updateRinging();
}

void IncomingOffers::updateSettling()
{
    const bool settlingOffers = std::any_of(m_offers.begin(), m_offers.end(), [](const Offer &offer) {
        return offer.phase == Phase::answeredElsewhere || offer.phase == Phase::ended;
    });
    if (!settlingOffers) {
        if (m_settling)
            setSettling(nullptr);
        return;
    }
    // A running timer is left alone. Restarting it in each pass would push the next tick back
    // whenever a snapshot arrives.
    if (m_settling)
        return;
    setSettling(m_context->scheduler().every(1.0, reconcileSoon()));
}

// The action only queues the work. reconcileOffers may invalidate and replace the very timer whose
// action is running, so it must not run inside that action. The object is checked when the timer
// fires and again when the queued call arrives, since it can be destroyed in between.
SyncScheduler::Action IncomingOffers::reconcileSoon()
{
    return [self = QPointer(this)] {
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self)
                        self->reconcileOffers();
                },
                Qt::QueuedConnection);
    };
}

// Static, with its arguments taken by value: the coroutine owns all it needs and can finish after
// the IncomingOffers object has gone.
QCoro::Task<> IncomingOffers::hangUpStale(APIClient client, MobileCall call)
{
    APIRequest request{.path = offerCallPath(call.callId(), QStringLiteral("hangup")),
                       .method = QStringLiteral("POST")};
    try {
        co_await client.request(std::move(request));
    } catch (const std::exception &) {
        // Sent once per loop run; what the server says changes nothing here.
    }
}

// Skips the offer being answered, so a second caller who rings meanwhile is the one returned.
std::optional<Offer> IncomingOffers::ringingOffer() const
{
    for (const Offer &offer : m_offers) {
        if (offer.phase == Phase::ringing && offer.id != m_context->answering())
            return offer;
    }
    return std::nullopt;
}

bool IncomingOffers::isRinging(const QString &id) const
{
    return std::any_of(m_offers.begin(), m_offers.end(),
                       [&id](const Offer &offer) { return offer.id == id && offer.phase == Phase::ringing; });
}

QDateTime IncomingOffers::wallNow() const
{
    return m_context->wallNow();
}

double IncomingOffers::wallSeconds() const
{
    return double(wallNow().toMSecsSinceEpoch()) / 1000;
}

// ---- declining, rejecting and claiming -------------------------------------------------------

void IncomingOffers::decline(const QString &id)
{
    // The id has to be in the declined set before reconcileOffers runs, or the offer would stay
    // visible. The mark is written before the reject is sent, so the decline is kept even if no
    // client can be made or the application quits during the request.
    QSet<QString> declined = m_declined;
    declined.insert(id);
    setDeclined(std::move(declined));
    rememberDeclining(id);
    reconcileOffers();
    sendReject(id);
}

void IncomingOffers::rememberDeclining(const QString &id)
{
    QSettings settings;
    coordinator::DeclineMark::remember(settings, id, wallSeconds());
}

std::optional<QString> IncomingOffers::readDeclining() const
{
    const QSettings settings;
    return coordinator::DeclineMark::read(settings, wallSeconds());
}

void IncomingOffers::sendReject(const QString &id)
{
    std::optional<APIClient> client = m_context->syncClient();
    // Without a sync client, one is built from the stored device record. If its server address
    // does not parse, client stays empty and the function returns; the mark is left for a later
    // snapshot.
    if (!client && m_context->device()) {
        try {
            client.emplace(ServerAddress::parse(m_context->device()->server, m_context->allowLocalHTTP()),
                           m_context->device()->credential);
        } catch (const ValidationError &) {
        }
    }
    // followUpDecline can arrive here with every snapshot, so a reject for the same id that is
    // still under way is not sent twice.
    if (!client || m_declining == id)
        return;
    const std::optional<QString> callId = canonicalCallId(id);
    if (!callId)
        return;
    // Set before the coroutine starts, because rejectCall clears it when done. In the opposite
    // order, a request that ended at once would leave the id set, and later rejects for it would
    // be held back. It keeps the id as given, not the canonical form, so that the comparison above
    // matches.
    setDeclining(id);
    detach(rejectCall(*client, id, *callId));
}

QCoro::Task<> IncomingOffers::rejectCall(APIClient client, QString id, QString callId)
{
    QPointer self(this);
    bool rejected = true;
    APIRequest request{.path = offerCallPath(callId, QStringLiteral("reject")), .method = QStringLiteral("POST")};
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
    // Another call may have been declined during the request. If A's reject returns after B was
    // declined, the mark names B and must stay.
    if (rejected && readDeclining() == id) {
        QSettings settings;
        coordinator::DeclineMark::remove(settings);
    }
}

// ---- dialed-call lookups ---------------------------------------------------------------------

void IncomingOffers::startDialedLookup(const QString &id)
{
    // Registered before the account is checked, so an offer that does not qualify is not examined
    // again in each pass.
    QSet<QString> lookups = m_dialedLookups;
    lookups.insert(id);
    setDialedLookups(std::move(lookups));
    QuorvelSession *session = m_context->session();
    if (!session || !session->user())
        return;
    const QuorvelUser &user = *session->user();
    if (user.tenant.kind != AccountKind::business || !user.hasService(QuorvelUser::Service::hosted_pbx))
        return;
    // Unlike m_dialedLookups, this set holds just the offers still without an answer; lookUpDialed
    // removes them as they are settled.
    m_dialedWaiting.insert(id);
    // One round serves every offer waiting for its name: a storm of offers asks no more often
    // than one offer does. An offer that comes while a round is on its way joins the next.
    if (!m_dialedAsking && !m_dialedRetry)
        detach(lookUpDialed());
}

QCoro::Task<> IncomingOffers::lookUpDialed()
{
    QPointer self(this);
    m_dialedRetry.reset(); // it has fired, or there was none
    // Offers that stopped ringing since the last round are dropped first, so that no request is
    // made for them alone.
    for (auto it = m_dialedWaiting.begin(); it != m_dialedWaiting.end();)
        it = isRinging(*it) ? std::next(it) : m_dialedWaiting.erase(it);
    const QPointer<QuorvelSession> session = m_context->session();
    // No round is under way and no retry is set at this point, so the next ringing offer can start
    // a round, which reads the numbers afresh.
    if (!session || m_dialedWaiting.isEmpty()) {
        m_dialedWaiting.clear();
        m_companyNumbers.reset();
        co_return;
    }
    // Set before the first co_await: an offer that arrives during the requests joins the waiting
    // set without starting a second round.
    m_dialedAsking = true;
    // Once read, the numbers serve all later rounds until nobody waits, so a retry asks only for
    // the active calls.
    if (!m_companyNumbers) {
        std::optional<QList<PhoneNumberRecord>> numbers;
        try {
            numbers =
                co_await session->tenantRequest<std::optional<QList<PhoneNumberRecord>>>(QStringLiteral("numbers"));
        } catch (const std::exception &) {
            // Counts as not read; the next round asks again.
        }
        if (!self)
            co_return;
        // The result goes through a local variable, since the member may be touched only after
        // self has been checked.
        m_companyNumbers = std::move(numbers);
    }
    std::optional<ActiveCalls> active;
    // Checked again because the session can end while the numbers are being read.
    if (session) {
        try {
            active = co_await session->tenantRequest<std::optional<ActiveCalls>>(QStringLiteral("active-calls"));
        } catch (const std::exception &) {
            // Counts as an answer without calls.
        }
        if (!self)
            co_return;
    }
    m_dialedAsking = false;

    QHash<QString, QString> dialed = m_dialed;
    // Walks the set as it is now, so offers that joined during the requests are matched against
    // the same answer.
    for (auto it = m_dialedWaiting.begin(); it != m_dialedWaiting.end();) {
        // Ringing is tested again after the waits. Without the company's numbers no match is
        // tried, and a ringing offer keeps waiting for the next round.
        const std::optional<ActiveCalls::Call> call =
            m_companyNumbers && isRinging(*it) ? Dialer::liveCallMatch(active, *it) : std::nullopt;
        if (!call && isRinging(*it)) {
            ++it;
            continue;
        }
        // Found, also when the dialed number is none of the company's, or no longer ringing.
        if (const auto label = call ? Dialer::dialedNumberLabel(*call, *m_companyNumbers) : std::nullopt)
            dialed.insert(*it, *label);
        it = m_dialedWaiting.erase(it);
    }
    setDialed(std::move(dialed));
    // setDialed announces the change, and a receiver may have destroyed this object in response.
    if (!self)
        co_return;
    if (m_dialedWaiting.isEmpty()) {
        m_companyNumbers.reset();
        co_return;
    }
    // While this timer exists, startDialedLookup starts no round of its own; new offers wait for
    // this one.
    m_dialedRetry = m_context->scheduler().after(dialedRetrySeconds, [self] {
        if (self)
            detach(self->lookUpDialed());
    });
}

} // namespace ostrane::coordinator
