#pragma once

#include "calling/media/MediaEvents.h"
#include "calling/model/CallEntry.h"
#include "calling/model/CallEvent.h"
#include "calling/model/CallList.h"
#include "calling/model/CallParty.h"
#include "calling/model/CallState.h"
#include "coordinator/Admission.h"
#include "coordinator/Listening.h"
#include "coordinator/LiveCall.h"
#include "coordinator/Offer.h"
#include "coordinator/OutgoingCall.h"
#include "coordinator/calls/CallsContext.h"
#include "foundation/api/APIClient.h"
#include "foundation/api/JSONValue.h"
#include "foundation/core/CancellationToken.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace ostrane {

class MediaAdapter;
class MediaSession;
class NetworkWatch;
class Power;
class PowerState;
class QualityStore;
class Ringer;
class SyncScheduler;
enum class AudioDeviceKind;
struct AudioChoice;
struct CallContext;
struct CallContexts;
struct CallQuality;
struct MobileCall;
} // namespace ostrane

namespace ostrane::coordinator {

/// A call's life on this computer: answering an offer or placing a call, the claim, the media
/// room and the status reads until the server confirms it, hold and resume with the server
/// following the user's last wish, mute, keys and audio devices, the media session's reports,
/// and the end with its hang-up report and the dismissal of the ended entry. Owned by the
/// coordinator, which names every operation and re-announces this part's changes under the
/// same names. Main thread only.
///
/// A live call is a `shared_ptr<LiveCall>` in `lives`; tasks hold it strongly and this part
/// weakly, and after every wait re-check `isLive(call)`. Media callbacks only queue work here,
/// one queued call per event.
///
/// Writing calls, answering or audioDeviceChanges with a value equal to the current one tells
/// nobody; writing lives, dismissals, wishes or quietRings always announces. What each
/// operation does is said where the coordinator names it (coordinator/MacCallCoordinator.h).
class CallLifecycle final : public QObject
{
    Q_OBJECT

public:
    /// What the calls run on: the coordinator's media client, telemetry, power and ringer, and
    /// the application's services.
    struct Services {
        MediaAdapter &media;
        Ringer &ringer;
        Power &power;
        NetworkWatch &network;
        CallContexts &contexts;
        PowerState &powerState;
        SyncScheduler &scheduler;
        std::shared_ptr<QualityStore> qualityStore;
        QString reverseDomain;
        bool allowLocalHTTP = false;
    };

    /// The claim that makes a call this computer's, run with the call's own client.
    using Claim = std::function<QCoro::Task<MobileCall>(APIClient client)>;

    CallLifecycle(std::unique_ptr<CallsContext> context, Services services, QObject *parent = nullptr);
    ~CallLifecycle() override;

    // ---- state --------------------------------------------------------------------------

    const QList<CallEntry> &calls() const { return m_calls; }
    const QHash<QString, std::shared_ptr<LiveCall>> &lives() const { return m_lives; }
    const std::optional<QString> &answering() const { return m_answering; }
    int audioDeviceChanges() const { return m_audioDeviceChanges; }
    const QHash<QString, CancellationToken> &dismissals() const { return m_dismissals; }
    const QHash<QString, bool> &wishes() const { return m_wishes; }
    const QHash<QString, QSet<QString>> &quietRings() const { return m_quietRings; }

    void setCalls(QList<CallEntry> calls);
    void setLives(QHash<QString, std::shared_ptr<LiveCall>> lives);
    void setAnswering(std::optional<QString> answering);
    void setAudioDeviceChanges(int count);
    void setQuietRings(QHash<QString, QSet<QString>> quietRings);

    /// True while that LiveCall is still the one kept in lives for its id.
    bool isLive(const std::shared_ptr<LiveCall> &call) const;
    /// The body of the dial request of a joined call: {"take": id} or {"listen": id}.
    static JSONObject dialBody(const Admission &admission);
    /// Stops every live call's work and media as the coordinator goes; no task of this part
    /// writes state afterwards.
    void close();

    // ---- answering and placing ------------------------------------------------------------

    QCoro::Task<> answer(QString offerId);
    QCoro::Task<> endAndAnswer(QString offerId);
    QCoro::Task<> holdAndAnswer(QString offerId);
    QCoro::Task<> answerHeld(Offer offer);
    QCoro::Task<bool> holdForAnswer();
    QCoro::Task<> placeCall(QString to, CallParty party, std::optional<Admission> admission, QStringList rings,
                            std::optional<Listening> listening, std::function<void()> onStarted);
    /// Starts an outgoing call at once; false (nothing shown) without a usable registration.
    bool startOutgoing(OutgoingCall outgoing);
    QCoro::Task<bool> setAside(QString callId);
    static QCoro::Task<MobileCall> placeClaim(APIClient client, QUuid callId, QString to,
                                              std::optional<QUuid> consultFor);
    /// POST calls/<id>/answer with the call's client; the call record it returns.
    static QCoro::Task<MobileCall> claimAnswer(APIClient client, QUuid id);

    // ---- hold, end, audio -----------------------------------------------------------------

    QCoro::Task<bool> hold(QString callId);
    QCoro::Task<bool> resume(QString callId);
    QCoro::Task<> swap(QString callId);
    void wishHold(const QString &callId, bool wanted);
    void endCall(QString callId, CallState::EndedBy by);
    void scheduleDismissal(QString callId);
    void dismiss(QString callId);
    /// Applies a call event to the list, then schedules the dismissal of an ended call.
    void recordCallEvent(const CallEvent &event);
    bool setMuted(QString callId, bool muted);
    void toggleMute();
    void sendDigit(const QString &callId, const QString &key);
    void chooseMicrophone(std::optional<QString> uid);
    void chooseSpeaker(std::optional<QString> uid);
    void playTestSound();
    void previewRingtone(QString ringtoneId);
    void stopRingtonePreview();
    void noteNetwork(const std::optional<QString> &kind);
    void notePower();

Q_SIGNALS:
    void callsChanged();
    void livesChanged();
    void answeringChanged();
    void audioDevicesChanged();
    void dismissalsChanged();
    void wishesChanged();
    void quietRingsChanged();

private:
    void setDismissals(QHash<QString, CancellationToken> dismissals);
    void setWishes(QHash<QString, bool> wishes);

    /// The answer; with holdFirst an active current call is set aside before it.
    QCoro::Task<> answerOffer(QString offerId, bool holdFirst);
    void showCallToast(const QString &message, bool isError);
    /// Holds the "On a call" activity exactly while calls are live.
    void keepCallActivity();
    /// A call's own client from the registration; none when its server is unusable.
    std::optional<APIClient> callClient(const CallingDeviceRecord &device) const;
    /// The LiveCall, context and list entry of a new call.
    std::shared_ptr<LiveCall> beginCall(const QString &callId, APIClient client, std::optional<Admission> admission,
                                        double action, CallList::Add entry);
    void startConnecting(const std::shared_ptr<LiveCall> &call, QUuid uuid, bool incoming, Claim claim);
    CallContext *callContext(const QString &callId);

    MediaEvents mediaEvents(const std::shared_ptr<LiveCall> &call, QUuid uuid, bool incoming);
    QCoro::Task<> connectCall(std::shared_ptr<LiveCall> call, QUuid uuid, bool incoming, Claim claim);
    QCoro::Task<MobileCall> claim(APIClient client, Claim request, bool incoming, std::shared_ptr<LiveCall> call);
    void giveUp(const std::shared_ptr<LiveCall> &call, const QString &message);
    void failConnection(const std::shared_ptr<LiveCall> &call, const QString &message);
    /// The dial request of a placed call; false when the call failed.
    QCoro::Task<bool> dial(std::shared_ptr<LiveCall> call, QUuid uuid);
    QCoro::Task<> waitForStatus(std::shared_ptr<LiveCall> call, QUuid uuid, bool incoming);
    /// Reads the call's record and applies it; a call the server no longer has ends.
    QCoro::Task<> readCallStatus(std::shared_ptr<LiveCall> call, QUuid uuid, bool incoming);
    /// Reads the call's record now and then while its room reconnects.
    QCoro::Task<> watchWhileReconnecting(std::shared_ptr<LiveCall> call, QUuid uuid, bool incoming);
    /// Hangs up on the server a call this computer gave up on, once.
    void hangUpGivenUp(const std::shared_ptr<LiveCall> &call);
    static QCoro::Task<> sendHangup(std::shared_ptr<LiveCall> call, QUuid uuid);

    /// The call keeps no offer quiet any more.
    void forgetQuietRings(const QString &callId);
    static QCoro::Task<> hangupTask(APIClient client, QUuid uuid, std::optional<CallQuality> report,
                                    QPointer<CallLifecycle> self, QString callId);
    static QCoro::Task<> scheduleDismissalTask(QPointer<CallLifecycle> self, double delay, QString callId,
                                               CancellationToken token);

    /// The call has a media session that is not closed.
    bool mediaOpen(const QString &callId) const;
    /// Sends the wished hold or resume until it is taken, refused for good, or no longer wished.
    static QCoro::Task<> syncHold(QPointer<CallLifecycle> self, QString callId, bool wanted);
    AudioChoice audioChoice() const;
    /// Opens or closes the mute span of a joined call's context.
    void noteMute(const QString &callId, bool muted);
    static QCoro::Task<> muteTask(QPointer<CallLifecycle> self, std::shared_ptr<LiveCall> call,
                                  std::shared_ptr<MediaSession> media, bool muted);
    static QCoro::Task<> sendDigitTask(std::shared_ptr<MediaSession> media, QString key);
    void chooseDevice(AudioDeviceKind kind, std::optional<QString> uid);

    void markConnected(const std::shared_ptr<LiveCall> &call);
    void applyCallStatus(const std::shared_ptr<LiveCall> &call, const MobileCall &record, bool incoming);
    void onSipStatus(const std::shared_ptr<LiveCall> &call, const QString &status, bool incoming);
    void onSipLeft(const std::shared_ptr<LiveCall> &call);
    void onMediaReconnecting(const std::shared_ptr<LiveCall> &call, QUuid uuid, bool incoming, double seconds);
    QCoro::Task<> confirmAfterReconnect(std::shared_ptr<LiveCall> call, QUuid uuid, bool incoming, bool sipPresent);
    void onMediaDisconnected(const std::shared_ptr<LiveCall> &call, const QString &reason);
    void onSoundSystemLost(const std::shared_ptr<LiveCall> &call);
    void onDevicesChanged();
    void onDeviceMissing(const std::shared_ptr<LiveCall> &call, AudioDeviceKind kind);
    void onRemoteAudio(const std::shared_ptr<LiveCall> &call);

    const std::unique_ptr<CallsContext> m_context;
    MediaAdapter &m_media;
    Ringer &m_ringer;
    Power &m_power;
    NetworkWatch &m_network;
    CallContexts &m_contexts;
    PowerState &m_powerState;
    SyncScheduler &m_scheduler;
    const std::shared_ptr<QualityStore> m_qualityStore;
    const QString m_reverseDomain;
    const bool m_allowLocalHTTP;

    QList<CallEntry> m_calls;
    QHash<QString, std::shared_ptr<LiveCall>> m_lives;
    std::optional<QString> m_answering;
    int m_audioDeviceChanges = 0;
    QHash<QString, CancellationToken> m_dismissals;
    QHash<QString, bool> m_wishes;
    QHash<QString, QSet<QString>> m_quietRings;
    /// Set when the coordinator begins to go: members going away can resume a task of ours (a
    /// reply finishing as its manager goes, a nested event loop), and such a task must not
    /// write into the half-destroyed coordinator, which its QPointer still shows as alive.
    bool m_closing = false;
};

} // namespace ostrane::coordinator
