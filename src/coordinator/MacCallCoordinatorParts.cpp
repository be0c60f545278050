// The coordinator's operations and state carried by its offers and call-control parts, and the
// narrow contexts its parts are made with.

#include "calling/conference/ConferenceMember.h"
#include "calling/conference/ConferenceRoom.h"
#include "calling/endpoint/MobileCall.h"
#include "calling/endpoint/VoicemailDropReady.h"
#include "calling/timing/SyncScheduler.h"
#include "coordinator/MacCallCoordinator.h"
#include "coordinator/calls/CallLifecycle.h"
#include "coordinator/control/CallControl.h"
#include "coordinator/offers/IncomingOffers.h"
#include "coordinator/registration/Registration.h"
#include "foundation/api/AppUpdate.h"
#include "foundation/core/WallClock.h"
#include "history/records/CallNote.h"

namespace ostrane {

/// The one view of the coordinator its parts are given: each part sees it through its own
/// narrow context and owns its copy, so the view lives exactly as long as its part.
class MacCallCoordinator::PartLink final : public coordinator::RegistrationContext,
                                           public coordinator::OffersContext,
                                           public coordinator::ControlContext,
                                           public coordinator::CallsContext
{
public:
    // Binds to the coordinator without touching its parts, so a link can be made while those parts
    // are still being built. The forwards below look the parts up at call time.
    explicit PartLink(MacCallCoordinator &owner)
        : m_owner(owner)
    {
    }

    // Shared by several parts.
    QuorvelSession *session() const override { return m_owner.session(); }
    const QHash<QString, std::shared_ptr<LiveCall>> &lives() const override { return calling().lives(); }
    bool allowLocalHTTP() const override { return m_owner.allowLocalHTTP(); }
    SyncScheduler &scheduler() const override { return m_owner.scheduler(); }
    const std::optional<CallingDeviceRecord> &device() const override { return m_owner.device(); }
    void endCall(QString callId, CallState::EndedBy by) override { calling().endCall(std::move(callId), by); }
    // Without an app update object nothing is required. Only the required strength makes this
    // true, and CallLifecycle::placeCall then refuses to place a call.
    bool updateRequired() const override
    {
        return m_owner.appUpdate() && m_owner.appUpdate()->strength() == AppUpdate::Strength::required;
    }
    const std::optional<APIClient> &syncClient() const override { return m_owner.syncClient(); }
    // The lifecycle calls this after it changes the answering offer or adds a call, since the
    // choice between ringtone, beep and silence depends on both.
    void updateRinging() override { m_owner.updateRinging(); }
    MacToasts *toasts() const override { return m_owner.toasts(); }

    // The registration's.
    void setSession(QuorvelSession *session) override { m_owner.setSession(session); }
    bool fakes() const override { return m_owner.fakes(); }
    MicrophoneAccess &microphoneAccess() const override { return m_owner.microphoneAccess(); }
    QualityStore &qualityStore() const override { return m_owner.qualityStore(); }
    void startIncoming() override { m_owner.startIncoming(); }
    void stopIncoming() override { m_owner.stopIncoming(); }

    // The offers'.
    const QHash<QString, QSet<QString>> &quietRings() const override { return calling().quietRings(); }
    const std::optional<QString> &answering() const override { return calling().answering(); }
    const DeviceName &deviceName() const override { return m_owner.deviceName(); }
    // An injected clock takes precedence, so the parts that ask for the time here follow it.
    // Without one the system time is used, already in UTC.
    QDateTime wallNow() const override
    {
        return m_owner.m_services.clock ? m_owner.m_services.clock->now() : QDateTime::currentDateTimeUtc();
    }

    // The call control's.
    const QList<CallEntry> &calls() const override { return calling().calls(); }
    bool isLive(const std::shared_ptr<LiveCall> &call) const override { return calling().isLive(call); }
    void recordCallEvent(const CallEvent &event) override { calling().recordCallEvent(event); }
    // The empty last argument is the started callback, so a caller coming through this context is
    // not told when the call starts. The remaining arguments are moved on and must not be read
    // here afterwards.
    QCoro::Task<> placeCall(QString to, CallParty party, std::optional<Admission> admission, QStringList rings,
                            std::optional<Listening> listening) override
    {
        return calling().placeCall(std::move(to), std::move(party), std::move(admission), std::move(rings),
                                   std::move(listening), {});
    }
    // Returns false when the device gives no usable client, in which case no call entry is made.
    // True means the entry exists and connecting has begun, not that the server accepted the call.
    bool startOutgoing(coordinator::OutgoingCall outgoing) override
    {
        return calling().startOutgoing(std::move(outgoing));
    }
    QCoro::Task<bool> hold(QString callId) override { return calling().hold(std::move(callId)); }
    QCoro::Task<bool> resume(QString callId) override { return calling().resume(std::move(callId)); }
    void sendDigit(const QString &callId, const QString &key) override { calling().sendDigit(callId, key); }
    bool hasUsableDevice() const override { return m_owner.hasUsableDevice(); }

    // The call lifecycle's.
    const QList<Offer> &offers() const override { return m_owner.m_offerPart->offers(); }
    // Called once a new call's quiet rings are stored. The offers part reads them back through
    // quietRings() above, so the order matters: reconciling earlier would work from the old set.
    void reconcileOffers() override { m_owner.m_offerPart->reconcileOffers(); }
    Microphone microphone() const override { return m_owner.microphone(); }
    QCoro::Task<CallingDeviceRecord> recoverDevice() override { return m_owner.recoverDevice(); }
    void recoverDeviceInBackground() override { m_owner.m_registration->recoverInBackground(); }
    // Being a key in the control part's listen map is what marks a call as a listen session. The
    // lifecycle uses this to end such a call where it would put an ordinary one on hold.
    bool isListening(const QString &callId) const override { return m_owner.m_control->listens().contains(callId); }
    void startListening(const QString &callId, const Listening &listening) override
    {
        // The change goes through the control part instead of editing the map returned by
        // listens(), which is read-only. A session already stored under the same call id is
        // replaced.
        m_owner.m_control->changeListens(
            [&](QHash<QString, Listening> &listens) { listens.insert(callId, listening); });
    }
    // Only the presence of the call id as a key counts here; the value stored with it is not
    // looked at.
    bool isParked(const QString &callId) const override { return m_owner.m_control->parked().contains(callId); }
    bool isHandedOff(const QString &callId) const override { return m_owner.m_control->isHandedOff(callId); }
    void callEnded(const QString &callId, bool byThem) override { m_owner.m_control->callEnded(callId, byThem); }
    void callConnected(const QString &callId) override { m_owner.m_control->callConnected(callId); }
    void callDismissed(const QString &callId) override { m_owner.m_control->callDismissed(callId); }

private:
    // Dereferences the lifecycle part without a check, so a forward that uses it may only be
    // called once m_lifecycle is set. The lifecycle's own context has the same limit while that
    // part is being constructed.
    coordinator::CallLifecycle &calling() const { return *m_owner.m_lifecycle; }

    // Not owned. The parts hold their links and the coordinator holds the parts, so the
    // coordinator has to outlive each link made from it.
    MacCallCoordinator &m_owner;
};

// Each of these four functions makes a new PartLink on the same coordinator and hands over its
// ownership. The links keep no state besides the reference, so the parts see the same data through
// separate objects.
std::unique_ptr<coordinator::RegistrationContext> MacCallCoordinator::registrationContext()
{
    return std::make_unique<PartLink>(*this);
}

std::unique_ptr<coordinator::OffersContext> MacCallCoordinator::offersContext()
{
    return std::make_unique<PartLink>(*this);
}

std::unique_ptr<coordinator::ControlContext> MacCallCoordinator::controlContext()
{
    return std::make_unique<PartLink>(*this);
}

std::unique_ptr<coordinator::CallsContext> MacCallCoordinator::callsContext()
{
    return std::make_unique<PartLink>(*this);
}

// A reference into the offers part, not a snapshot. Code that waits in a coroutine should copy the
// offer it needs first, as CallLifecycle::answerOffer does, because the list can change meanwhile.
const QList<MacCallCoordinator::Offer> &MacCallCoordinator::offers() const
{
    return m_offerPart->offers();
}

const QHash<QString, QString> &MacCallCoordinator::dialed() const
{
    return m_offerPart->dialed();
}

const QHash<QString, QString> &MacCallCoordinator::parked() const
{
    return m_control->parked();
}

const QHash<QString, MacCallCoordinator::Recording> &MacCallCoordinator::recordings() const
{
    return m_control->recordings();
}

// Keyed by call id with the room id as value. newCallNotice looks the current call up here to tell
// a conference from a plain call.
const QHash<QString, QString> &MacCallCoordinator::rooms() const
{
    return m_control->rooms();
}

const QHash<QString, ConferenceRoom> &MacCallCoordinator::roomViews() const
{
    return m_control->roomViews();
}

// Keyed by call id. A call counts as listened to exactly when it has an entry here, whatever the
// entry holds.
const QHash<QString, coordinator::Listening> &MacCallCoordinator::listens() const
{
    return m_control->listens();
}

void MacCallCoordinator::receiveCalls(const QList<MobileCall> &calls)
{
    m_offerPart->receiveCalls(calls);
}

// Returned by value, so a caller such as declineRinging keeps a valid id even if acting on it
// changes the offer list.
std::optional<MacCallCoordinator::Offer> MacCallCoordinator::ringingOffer() const
{
    return m_offerPart->ringingOffer();
}

void MacCallCoordinator::decline(const QString &id)
{
    m_offerPart->decline(id);
}

void MacCallCoordinator::sendReject(const QString &id)
{
    m_offerPart->sendReject(id);
}

// This and the task functions below return the control part's task directly without awaiting it.
// The caller has to await or detach that task, and any failure reaches it from the part unchanged.
QCoro::Task<> MacCallCoordinator::transfer(QString callId, Handoff to)
{
    return m_control->transfer(std::move(callId), std::move(to));
}

QCoro::Task<> MacCallCoordinator::addCall(QString to, CallParty party)
{
    return m_control->addCall(std::move(to), std::move(party));
}

QCoro::Task<> MacCallCoordinator::completeTransfer()
{
    return m_control->completeTransfer();
}

QCoro::Task<> MacCallCoordinator::cancelConsult()
{
    return m_control->cancelConsult();
}

// Answered at once by the control part as a plain value; unlike the operations around it there is
// no task to wait for.
MacCallCoordinator::ConsultPartners MacCallCoordinator::consultPartners(const CallEntry &entry) const
{
    return m_control->consultPartners(entry);
}

QList<CallEntry> MacCallCoordinator::mergeCandidates(const QString &callId) const
{
    return m_control->mergeCandidates(callId);
}

QCoro::Task<> MacCallCoordinator::merge(QString callId)
{
    return m_control->merge(std::move(callId));
}

QCoro::Task<> MacCallCoordinator::refreshRoom(QString callId)
{
    return m_control->refreshRoom(std::move(callId));
}

MacCallCoordinator::Recording MacCallCoordinator::recording(const QString &callId) const
{
    return m_control->recording(callId);
}

QCoro::Task<QList<CallNote>> MacCallCoordinator::loadNotes(QString callId)
{
    return m_control->loadNotes(std::move(callId));
}

// The call id is moved into the part, but audioFileId is passed on by reference and no copy is
// made at this level.
QCoro::Task<VoicemailDropReady> MacCallCoordinator::prepareVoicemailDrop(QString callId, const QString &audioFileId)
{
    return m_control->prepareVoicemailDrop(std::move(callId), audioFileId);
}

// Either optional may be empty and is passed on as it is. No combination is rejected here, so
// deciding what to do with the ids is left to the control part.
QCoro::Task<> MacCallCoordinator::conference(QString hostId, std::optional<QString> mergeId,
                                             std::optional<QString> roomId)
{
    return m_control->conference(std::move(hostId), std::move(mergeId), std::move(roomId));
}

QCoro::Task<> MacCallCoordinator::conferenceAction(QString callId, QString action)
{
    return m_control->conferenceAction(std::move(callId), std::move(action));
}

QCoro::Task<> MacCallCoordinator::memberAction(QString callId, ConferenceMember member, QString action)
{
    return m_control->memberAction(std::move(callId), std::move(member), std::move(action));
}

QCoro::Task<> MacCallCoordinator::takeQueueCaller(QString queueId, QString callerId, QString label)
{
    return m_control->takeQueueCaller(std::move(queueId), std::move(callerId), std::move(label));
}

QCoro::Task<> MacCallCoordinator::takeCallback(QString requestId, QString label)
{
    return m_control->takeCallback(std::move(requestId), std::move(label));
}

QCoro::Task<> MacCallCoordinator::listen(QString callId, QString leg, QString name, CallBarWords::ListenMode mode)
{
    return m_control->listen(std::move(callId), std::move(leg), std::move(name), mode);
}

QCoro::Task<> MacCallCoordinator::setListenMode(QString callId, CallBarWords::ListenMode mode)
{
    return m_control->setListenMode(std::move(callId), mode);
}

// Returns nothing to wait on. The resulting state is read through recording() or recordings().
void MacCallCoordinator::changeRecording(const QString &callId, QString action)
{
    m_control->changeRecording(callId, std::move(action));
}

QCoro::Task<CallNote> MacCallCoordinator::addNote(QString callId, const QString &text)
{
    return m_control->addNote(std::move(callId), text);
}

} // namespace ostrane
