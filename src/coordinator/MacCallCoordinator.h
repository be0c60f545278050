#pragma once

#include "calling/device/CallingDeviceRecord.h"
#include "calling/endpoint/MobileCallingOptions.h"
#include "calling/model/CallEntry.h"
#include "calling/model/CallList.h"
#include "calling/sync/IncomingAvailability.h"
#include "calling/words/CallBarWords.h"
#include "coordinator/Admission.h"
#include "coordinator/CallingReadiness.h"
#include "coordinator/ConsultPartners.h"
#include "coordinator/CoordinatorServices.h"
#include "coordinator/Handoff.h"
#include "coordinator/Listening.h"
#include "coordinator/LiveCall.h"
#include "coordinator/Offer.h"
#include "coordinator/Recording.h"
#include "coordinator/Transfer.h"
#include "coordinator/registration/Microphone.h"
#include "foundation/api/APIClient.h"
#include "foundation/api/JSONValue.h"
#include "foundation/core/CancellationToken.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace ostrane {

class APIError;
class AppUpdate;
class CallingRealtime;
class IncomingSync;
class MacToasts;
class MediaAdapter;
class MicrophoneAccess;
class NetworkWatch;
class Power;
class PowerState;
class QualityStore;
class QuorvelSession;
class Ringer;
class ServiceStatus;
class SyncScheduler;
struct CallContexts;
struct CallNote;
struct ConferenceMember;
struct ConferenceRoom;
struct MobileCall;
struct SessionRecord;
struct VoicemailDropReady;
namespace coordinator {
class CallControl;
class CallLifecycle;
class CallsContext;
class ControlContext;
class IncomingOffers;
class OffersContext;
class Registration;
class RegistrationContext;
} // namespace coordinator

/// The one object that holds everything this computer knows about calling: its registration as
/// a calling endpoint, the account's calling options, the incoming-call loop, the offers that
/// ring, the calls in progress with their media sessions, and the per-call bookkeeping of
/// holds, transfers, recordings, conferences and listening. The application makes exactly one
/// at launch and hands it to every view through the window's environment.
///
/// Every property is read and written on the main thread; asynchronous operations resume there
/// before they touch state, and registration work that waits compares `setupVersion` or the
/// session binding afterwards and drops a stale result.
///
/// Writing calls, offers, dialed, availability, incomingRefusal, error, microphone, answering,
/// audioDeviceChanges, parked, recordings, rooms, roomViews or listens with a value equal to the current one tells no
/// view; writing the toasts always announces. The device name, notifier, attach hook, session and loop are stored
/// without an announcement: nothing follows them.
///
/// The coordinator is a facade over four parts it owns, each with its own state and signals,
/// which it re-announces under the same names, and each seeing the rest only through a narrow
/// context (MacCallCoordinatorParts.cpp): the registration (coordinator/registration), the
/// offers (coordinator/offers), the call lifecycle (coordinator/calls: answering, placing,
/// connecting, hold, audio, media reports, ending) and call control (coordinator/control).
/// Construction, the loop's state, start-up and the derived status are here; the incoming loop
/// in MacCallCoordinatorIncoming.cpp; the forwarders in MacCallCoordinatorRegistration.cpp,
/// MacCallCoordinatorOffers.cpp, MacCallCoordinatorCalls.cpp and MacCallCoordinatorParts.cpp.
class MacCallCoordinator final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made once by the application")

    Q_MOC_INCLUDE("ui/toasts/MacToasts.h")
    Q_PROPERTY(ostrane::MacToasts *toasts READ toasts NOTIFY toastsChanged)

public:
    using Offer = coordinator::Offer;
    using RememberedOffer = coordinator::RememberedOffer;
    using LiveCall = coordinator::LiveCall;
    using Admission = coordinator::Admission;
    using Listening = coordinator::Listening;
    using Recording = coordinator::Recording;
    using Transfer = coordinator::Transfer;
    using Handoff = coordinator::Handoff;
    using ConsultPartners = coordinator::ConsultPartners;

    using Microphone = coordinator::Microphone;

    /// Names a phone number from this computer's own contacts.
    using DeviceName = std::function<std::optional<QString>(const QString &number)>;
    using OnAttached = std::function<void(bool attached)>;

    using Services = CoordinatorServices;

    /// fakes: the ringer is silent and the microphone counts as granted without asking.
    MacCallCoordinator(std::unique_ptr<MediaAdapter> media, std::unique_ptr<CallingRealtime> realtime, bool fakes,
                       Services services = {}, QObject *parent = nullptr);
    ~MacCallCoordinator() override;

    // ---- stored state -------------------------------------------------------------------

    MacToasts *toasts() const;
    void setToasts(MacToasts *toasts);
    const DeviceName &deviceName() const { return m_deviceName; }
    void setDeviceName(DeviceName deviceName);
    /// The application's notification service.
    QObject *notifier() const { return m_notifier; }
    void attachNotifier(QObject *notifier);
    const OnAttached &onAttached() const { return m_onAttached; }
    void setOnAttached(OnAttached onAttached);
    // The registration's state is kept by the registration part; these read it there.
    const std::optional<MobileCallingOptions> &options() const;
    const std::optional<CallingDeviceRecord> &device() const;
    const QList<CallEntry> &calls() const;
    void setCalls(QList<CallEntry> calls);
    const QList<Offer> &offers() const;
    const QHash<QString, QString> &dialed() const;
    const std::optional<IncomingAvailability> &availability() const { return m_availability; }
    void setAvailabilityValue(std::optional<IncomingAvailability> availability);
    const std::optional<QString> &incomingRefusal() const { return m_incomingRefusal; }
    void setIncomingRefusal(std::optional<QString> refusal);
    const std::optional<QString> &error() const;
    Microphone microphone() const;
    const std::optional<QString> &answering() const;
    void setAnswering(std::optional<QString> answering);
    /// How often the audio devices changed; a view that lists them re-reads on each change.
    int audioDeviceChanges() const;
    void setAudioDeviceChanges(int count);
    bool fakes() const { return m_fakes; }
    QuorvelSession *session() const;
    void setSession(QuorvelSession *session);
    MediaAdapter &media() const { return *m_media; }
    CallingRealtime &realtime() const { return *m_realtime; }
    Ringer &ringer() const { return *m_ringer; }
    Power &power() const { return *m_power; }
    NetworkWatch &network() const { return *m_network; }
    /// Per-call telemetry marks; not observed.
    CallContexts &contexts() { return *m_contexts; }
    const CallContexts &contexts() const { return *m_contexts; }
    const QHash<QString, std::shared_ptr<LiveCall>> &lives() const;
    void setLives(QHash<QString, std::shared_ptr<LiveCall>> lives);
    IncomingSync *sync() const { return m_sync.get(); }
    const std::optional<APIClient> &syncClient() const { return m_syncClient; }
    // The state of transfers, parks, recordings, conferences and listening is kept by the
    // call-control part; these read it there.
    const QHash<QString, QString> &parked() const;
    const QHash<QString, Recording> &recordings() const;
    const QHash<QString, QString> &rooms() const;
    const QHash<QString, ConferenceRoom> &roomViews() const;
    const QHash<QString, Listening> &listens() const;

    // The parts, which keep their own state; tests set it there.
    /// The registration part: binding, turning calling on and off, renewal and recovery.
    coordinator::Registration &registration() const { return *m_registration; }
    /// The offers part: snapshots, offers, declines and dialed-number lookups.
    coordinator::IncomingOffers &offerPart() const { return *m_offerPart; }
    /// The call-control part: hand-offs, conferences, takes, listening, recording and notes.
    coordinator::CallControl &control() const { return *m_control; }
    /// The call lifecycle part: answering, placing, connecting, hold, audio, media reports and
    /// ending.
    coordinator::CallLifecycle &lifecycle() const { return *m_lifecycle; }

    /// The application's services the coordinator was made with.
    SyncScheduler &scheduler() const { return *m_services.scheduler; }
    QualityStore &qualityStore() const { return *m_services.qualityStore; }
    MicrophoneAccess &microphoneAccess() const { return *m_services.microphoneAccess; }
    AppUpdate *appUpdate() const { return m_services.appUpdate; }
    ServiceStatus *serviceStatus() const { return m_services.serviceStatus; }
    bool allowLocalHTTP() const { return m_services.allowLocalHTTP; }
    /// The maker's namespace of the saved audio choice and the other namespaced defaults.
    const QString &reverseDomain() const { return m_services.reverseDomain; }

    // ---- derived values -----------------------------------------------------------------

    /// The phone line of this computer's registration among the options' lines.
    std::optional<MobileCallingOptions::Line> line() const;
    /// The call the call dock, the floating call card and the main window show.
    std::optional<CallEntry> shownCall() const;
    /// True while that LiveCall is still the one kept in lives for its id.
    bool isLive(const std::shared_ptr<LiveCall> &call) const;
    /// The body of the dial request of a joined call: {"take": id} or {"listen": id}.
    static JSONObject dialBody(const Admission &admission);
    /// A registration is usable: held, not expired, not being removed.
    bool hasUsableDevice() const;
    CallingReadiness unavailableReason() const;
    std::optional<QString> incomingStatus() const;
    /// A required update blocks calling while no call is live.
    bool updateBlocks() const;

    // ---- start-up ------------------------------------------------------------------------

    /// Binds to the session: installs its hooks, reads the registration, the microphone.
    void bind(QuorvelSession *session);
    /// The same, as a task that finishes when the keychain has answered.
    QCoro::Task<> bindTask(QuorvelSession *session);

    // ---- registration --------------------------------------------------------------------
    // Carried out by the registration part (coordinator/registration/Registration.h), which
    // says what each does.

    QCoro::Task<> refresh();
    QCoro::Task<> turnOn(QString lineId, bool acknowledgeE911);
    QCoro::Task<> turnOff();
    void forgetDevice();
    QCoro::Task<CallingDeviceRecord> recoverDevice();
    std::optional<QString> registrationExpiry(const SessionRecord &record) const;
    static QString installationID();

    // ---- incoming loop --------------------------------------------------------------------

    /// Starts the incoming loop with this computer's registration, unless one runs, an update
    /// blocks calling, or the registration is missing, being removed or has an unusable server.
    void startIncoming();
    /// Stops the incoming loop and clears what it fed (snapshot, offers, availability, refusal,
    /// "Taking calls"); the ringer follows.
    void stopIncoming();

    // ---- offers ----------------------------------------------------------------------------

    /// Every snapshot the incoming loop reads: hangs up calls taken here that this computer no
    /// longer holds, follows up a pending decline, and reconciles the offers.
    void receiveCalls(const QList<MobileCall> &calls);
    /// Rings for the first ringing offer not being answered (the call-waiting tone during a
    /// call), or stops ringing.
    void updateRinging();
    /// The first ringing offer that is not being answered.
    std::optional<Offer> ringingOffer() const;

    // ---- declining, rejecting and claiming ------------------------------------------------

    /// Hides the offer at once, remembers the decline for 200 s and tells the server.
    void decline(const QString &id);
    /// The Decline command and hot key: declines ringingOffer().
    void declineRinging();
    /// POST calls/<id>/reject, unless one is on its way or no client can be made.
    void sendReject(const QString &id);
    /// POST calls/<id>/answer with the call's client; the call record it returns.
    static QCoro::Task<MobileCall> claimAnswer(APIClient client, QUuid id);
    void clearAnswering();
    /// The Answer command and hot key: answers ringingOffer(), holding the current call first.
    void answerRinging();

    // ---- calls -----------------------------------------------------------------------------
    // Carried out by the call lifecycle part (coordinator/calls/CallLifecycle.h).

    /// Answers a ringing offer: holds an active current call first (as holdAndAnswer), checks
    /// the offer with the server, then claims and joins it.
    QCoro::Task<> answer(QString offerId);
    /// Ends the current call, then answers.
    QCoro::Task<> endAndAnswer(QString offerId);
    /// Sets the current call aside (hold, or ends a listen session), then answers.
    QCoro::Task<> holdAndAnswer(QString offerId);
    /// Clears the way for another call; true when nothing stands in the way any more.
    QCoro::Task<bool> holdForAnswer();
    /// Places a call after the checks, setting an active current call aside first.
    QCoro::Task<> placeCall(QString to, CallParty party, std::optional<Admission> admission = std::nullopt,
                            QStringList rings = {}, std::optional<Listening> listening = std::nullopt,
                            std::function<void()> onStarted = {});
    /// Holds an active call here at once, then on the server; true when it is (already) held.
    QCoro::Task<bool> hold(QString callId);
    /// Takes a held call off hold here, then on the server; true when it was resumed.
    QCoro::Task<bool> resume(QString callId);
    /// Sets the current call aside and resumes the held one.
    QCoro::Task<> swap(QString callId);
    /// Ends a call of this computer: its state goes at once, the hang-up carries the report.
    void endCall(QString callId, CallState::EndedBy by);
    /// End call outside the call screen (the dock, the floating card): the call ends at once,
    /// unless hanging up would end its conference for everyone. Then nothing ends and the
    /// answer is true: the caller lets the user choose first.
    Q_INVOKABLE bool endCallOrAsk(const QString &callId);
    /// Removes an ended or failed call from the list (the views' close action).
    Q_INVOKABLE void dismiss(QString callId);
    /// Mutes or unmutes a call with media at once; its microphone follows unless it is held
    /// (true when the microphone is being switched), and a refusal is undone and shown.
    bool setMuted(QString callId, bool muted);
    /// The Mute/Unmute command: flips the current call's mute while it dials, rings or talks.
    void toggleMute();
    /// Plays the key's tone and sends the key into the call.
    void sendDigit(const QString &callId, const QString &key);
    /// Remembers the microphone (none: the system's default) and selects it for the calls.
    void chooseMicrophone(std::optional<QString> uid);
    /// Remembers the speaker (none: the system's default), selects it, and lets ringing follow.
    void chooseSpeaker(std::optional<QString> uid);
    /// The audio check: two tones on the chosen speaker.
    void playTestSound();
    /// Plays a ringtone once on the ring output, or stops its preview when it plays.
    void previewRingtone(QString ringtoneId);
    /// Stops a preview, but not the ringing of an offer while no call is in progress.
    void stopRingtonePreview();

    // ---- transfer, conference, takes, listening, recording, notes -------------------------
    // Carried out by the call-control part (coordinator/control/CallControl.h), which says
    // what each does.

    QCoro::Task<> transfer(QString callId, Handoff to);
    QCoro::Task<VoicemailDropReady> prepareVoicemailDrop(QString callId, const QString &audioFileId);
    QCoro::Task<> addCall(QString to, CallParty party);
    QCoro::Task<> completeTransfer();
    QCoro::Task<> cancelConsult();
    ConsultPartners consultPartners(const CallEntry &entry) const;
    QCoro::Task<> conference(QString hostId, std::optional<QString> mergeId = std::nullopt,
                             std::optional<QString> roomId = std::nullopt);
    QList<CallEntry> mergeCandidates(const QString &callId) const;
    QCoro::Task<> merge(QString callId);
    QCoro::Task<> refreshRoom(QString callId);
    QCoro::Task<> conferenceAction(QString callId, QString action);
    QCoro::Task<> memberAction(QString callId, ConferenceMember member, QString action);
    QCoro::Task<> takeQueueCaller(QString queueId, QString callerId, QString label);
    QCoro::Task<> takeCallback(QString requestId, QString label);
    QCoro::Task<> listen(QString callId, QString leg, QString name, CallBarWords::ListenMode mode);
    QCoro::Task<> setListenMode(QString callId, CallBarWords::ListenMode mode);
    Recording recording(const QString &callId) const;
    void changeRecording(const QString &callId, QString action);
    QCoro::Task<QList<CallNote>> loadNotes(QString callId);
    QCoro::Task<CallNote> addNote(QString callId, const QString &text);

    // ---- readers for the views -----------------------------------------------------------

    /// The line map of this computer's registration; empty when none (line()).
    QVariantMap lineForViews() const;
    /// The id of shownCall(); empty when none.
    QString shownCallId() const;

Q_SIGNALS:
    void toastsChanged();
    void optionsChanged();
    void deviceChanged();
    void callsChanged();
    void offersChanged();
    void dialedChanged();
    void availabilityChanged();
    void incomingRefusalChanged();
    void errorChanged();
    void microphoneChanged();
    void answeringChanged();
    void audioDevicesChanged();
    void parkedChanged();
    void recordingsChanged();
    void roomsChanged();
    void roomViewsChanged();
    /// Before an in-place change of the listen sessions; listensChanged follows it.
    void listensAboutToChange();
    void listensChanged();
    // Derived values.
    void lineChanged();
    void readinessChanged();
    void incomingStatusChanged();
    void updateBlocksChanged();

private:
    // The narrow contexts the parts are made with, each a view of this coordinator
    // (MacCallCoordinatorParts.cpp).
    class PartLink;
    std::unique_ptr<coordinator::RegistrationContext> registrationContext();
    std::unique_ptr<coordinator::OffersContext> offersContext();
    std::unique_ptr<coordinator::ControlContext> controlContext();
    std::unique_ptr<coordinator::CallsContext> callsContext();

    /// Takes the loop; a replaced loop is deleted once control returns to the event loop, so a
    /// loop may be dropped from inside its own report.
    void setSync(std::unique_ptr<IncomingSync> sync);
    void setSyncClient(std::optional<APIClient> client);

    /// Re-reads updateBlocks and announces it when it turned.
    void followUpdateBlocks();

    /// Network and power observation for the call contexts; run once by the constructor.
    void startObservers();
    /// The network watch's handler: the kind goes into every call context.
    void noteNetwork(const std::optional<QString> &kind);
    /// The power daemon's reports: low-power mode and thermal state into every call context.
    void notePower();
    /// Restarts a running incoming loop (on every wake from sleep).
    void syncIncoming();

    // Incoming loop internals (MacCallCoordinatorIncoming.cpp).
    /// Ends the running loop for good.
    void stopLoop();
    /// The loop's availability reports: "Taking calls" and the hot keys while attached.
    void setAvailability(IncomingAvailability availability);
    /// The loop's report of a refusal by the server: a refused credential drops the loop and
    /// asks for a new one; a conflict is shown until the loop is ready again.
    void incomingRefused(const APIError &error);

    /// The session's clock (the system's before binding).
    QDateTime now() const;

    Services m_services;
    std::unique_ptr<PowerState> m_powerState;

    QPointer<MacToasts> m_toasts;
    DeviceName m_deviceName;
    QPointer<QObject> m_notifier;
    OnAttached m_onAttached;
    std::optional<IncomingAvailability> m_availability;
    std::optional<QString> m_incomingRefusal;
    const bool m_fakes;
    QPointer<QuorvelSession> m_session;
    const std::unique_ptr<MediaAdapter> m_media;
    const std::unique_ptr<CallingRealtime> m_realtime;
    const std::unique_ptr<Ringer> m_ringer;
    const std::unique_ptr<Power> m_power;
    const std::unique_ptr<NetworkWatch> m_network;
    const std::unique_ptr<CallContexts> m_contexts;
    /// Answering, placing, connecting, hold, audio, media reports and ending. Not a child: its
    /// live calls, and their media sessions, go before the media client and the services they
    /// were made with.
    const std::unique_ptr<coordinator::CallLifecycle> m_lifecycle;
    std::unique_ptr<IncomingSync> m_sync;
    std::optional<APIClient> m_syncClient;
    /// Transfers, conferences, takes, listening, recording and notes; a child of this object.
    coordinator::CallControl *const m_control;
    /// The offers, their declines and dialed-number lookups; a child of this object.
    coordinator::IncomingOffers *const m_offerPart;
    /// The registration, the calling options and the microphone permission; a child of this
    /// object.
    coordinator::Registration *const m_registration;

    bool m_updateBlocks = false;
};

} // namespace ostrane
