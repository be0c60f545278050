#pragma once

#include "calling/endpoint/MobileCall.h"
#include "calling/timing/SyncScheduler.h"
#include "coordinator/Offer.h"
#include "coordinator/offers/OffersContext.h"
#include "foundation/api/APIClient.h"
#include "foundation/records/PhoneNumberRecord.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace ostrane {
class QuorvelSession;
} // namespace ostrane

namespace ostrane::coordinator {

/// The offer side of the coordinator: snapshots of the endpoint's calls become offers that ring
/// and settle, declines are told to the server (and remembered across restarts), and ringing
/// offers learn which company number was dialed. Owned by the coordinator, which names every
/// operation and re-announces this part's changes. Main thread only.
class IncomingOffers final : public QObject
{
    Q_OBJECT

public:
    explicit IncomingOffers(std::unique_ptr<OffersContext> context, QObject *parent = nullptr);
    ~IncomingOffers() override;

    // ---- state --------------------------------------------------------------------------

    const QList<MobileCall> &snapshot() const { return m_snapshot; }
    const QList<Offer> &offers() const { return m_offers; }
    const QHash<QString, RememberedOffer> &memory() const { return m_memory; }
    const QSet<QString> &declined() const { return m_declined; }
    const std::optional<QString> &declining() const { return m_declining; }
    const QSet<QString> &tornDown() const { return m_tornDown; }
    SyncTimer *settling() const { return m_settling.get(); }
    const QHash<QString, QString> &dialed() const { return m_dialed; }
    const QSet<QString> &dialedLookups() const { return m_dialedLookups; }

    void setSnapshot(QList<MobileCall> snapshot);
    void setOffers(QList<Offer> offers);
    void setMemory(QHash<QString, RememberedOffer> memory);
    void setDeclined(QSet<QString> declined);
    void setDeclining(std::optional<QString> declining);
    void setTornDown(QSet<QString> tornDown);
    /// Takes the timer; the replaced one is invalidated.
    void setSettling(std::unique_ptr<SyncTimer> settling);
    void setDialed(QHash<QString, QString> dialed);
    void setDialedLookups(QSet<QString> lookups);

    // ---- operations ---------------------------------------------------------------------

    /// Every snapshot the incoming loop reads: hangs up calls taken here that this computer no
    /// longer holds, follows up a pending decline, and reconciles the offers.
    void receiveCalls(const QList<MobileCall> &calls);
    /// Rebuilds the offers from the snapshot, starts dialed-number lookups, and sets the
    /// settling timer and the coordinator's ringing.
    void reconcileOffers();
    /// Runs the 1-second settling timer while an offer is answered elsewhere or ended.
    void updateSettling();
    /// POST calls/<id>/hangup with the loop's client; the outcome is ignored.
    static QCoro::Task<> hangUpStale(APIClient client, MobileCall call);
    /// The first ringing offer that is not being answered.
    std::optional<Offer> ringingOffer() const;

    /// Hides the offer at once, remembers the decline for 200 s and tells the server.
    void decline(const QString &id);
    void rememberDeclining(const QString &id);
    /// The call id of a decline mark still valid; none otherwise.
    std::optional<QString> readDeclining() const;
    /// POST calls/<id>/reject, unless one is on its way or no client can be made.
    void sendReject(const QString &id);
    /// Looks up which of the account's numbers a ringing offer was dialed on (business accounts
    /// with the hosted phone system only).
    void startDialedLookup(const QString &id);

Q_SIGNALS:
    void snapshotChanged();
    void offersChanged();
    void memoryChanged();
    void declinedChanged();
    void decliningChanged();
    void tornDownChanged();
    void settlingChanged();
    void dialedChanged();
    void dialedLookupsChanged();

private:
    void followUpDecline(const QList<MobileCall> &calls);
    /// Reconciles the offers again from the event loop, if this part still exists.
    SyncScheduler::Action reconcileSoon();
    bool isRinging(const QString &id) const;
    QDateTime wallNow() const;
    double wallSeconds() const;
    QCoro::Task<> rejectCall(APIClient client, QString id, QString callId);
    /// One round of the dialed-number lookups of every waiting offer: the company's numbers
    /// (until read) and the account's active calls, asked once for all of them; the next round
    /// follows 2 s later while an offer still rings without its call found.
    QCoro::Task<> lookUpDialed();

    const std::unique_ptr<OffersContext> m_context;
    QList<MobileCall> m_snapshot;
    QList<Offer> m_offers;
    QHash<QString, RememberedOffer> m_memory;
    QSet<QString> m_declined;
    std::optional<QString> m_declining;
    QSet<QString> m_tornDown;
    std::unique_ptr<SyncTimer> m_settling;
    /// Reconciles when the first listed offer expires, without waiting for the next snapshot.
    std::unique_ptr<SyncTimer> m_expiry;
    QHash<QString, QString> m_dialed;
    QSet<QString> m_dialedLookups;
    /// The ringing offers whose lookup goes on, the company's numbers once read for them, and
    /// the round under way or its next one.
    QSet<QString> m_dialedWaiting;
    std::optional<QList<PhoneNumberRecord>> m_companyNumbers;
    bool m_dialedAsking = false;
    std::unique_ptr<SyncTimer> m_dialedRetry;
};

} // namespace ostrane::coordinator
