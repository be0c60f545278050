#pragma once

#include "calling/conference/ConferenceMember.h"
#include "calling/conference/ConferenceRoom.h"
#include "calling/endpoint/VoicemailDropReady.h"
#include "calling/model/CallEntry.h"
#include "calling/model/CallParty.h"
#include "calling/words/CallBarWords.h"
#include "coordinator/ConsultPartners.h"
#include "coordinator/Handoff.h"
#include "coordinator/Listening.h"
#include "coordinator/LiveCall.h"
#include "coordinator/Recording.h"
#include "coordinator/Transfer.h"
#include "coordinator/control/ControlContext.h"
#include "foundation/core/CancellationToken.h"
#include "foundation/core/Errors.h"
#include "history/records/CallNote.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace ostrane::coordinator {

/// What this computer does to its live calls besides answering, holding and ending them:
/// hand-offs (transfer, park, voicemail drop) and consultations, conferences and merges,
/// queue and callback takes, listening, recording control and call notes. Owned by the
/// coordinator, which names every operation; it keeps the per-call state of these actions and
/// announces its changes. Every per-call request goes out on the call's own client; takes and
/// listening go through the signed-in session. Main thread only.
class CallControl final : public QObject
{
    Q_OBJECT

public:
    using ConsultPartners = coordinator::ConsultPartners;

    explicit CallControl(std::unique_ptr<ControlContext> context, QObject *parent = nullptr);

    // ---- state --------------------------------------------------------------------------

    const QHash<QString, Transfer> &transfers() const { return m_transfers; }
    const QHash<QString, QString> &parked() const { return m_parked; }
    const QHash<QString, Recording> &recordings() const { return m_recordings; }
    const QHash<QString, CancellationToken> &recordingReads() const { return m_recordingReads; }
    const QSet<QString> &recordingOut() const { return m_recordingOut; }
    const QHash<QString, QString> &rooms() const { return m_rooms; }
    const QHash<QString, ConferenceRoom> &roomViews() const { return m_roomViews; }
    const QHash<QString, Listening> &listens() const { return m_listens; }

    // ---- hand-offs and consultation -------------------------------------------------------

    /// Hands a live active call off; its calls show the hand-off before the request goes out.
    /// A refusal is undone and shown; an uncertain failure is left to the 15 s watchdog.
    QCoro::Task<> transfer(QString callId, Handoff to);
    /// Prepares a voicemail drop; CancelledError for a call that is not live here.
    QCoro::Task<VoicemailDropReady> prepareVoicemailDrop(QString callId, const QString &audioFileId);
    /// Holds the active current call and places a consultation call for it.
    QCoro::Task<> addCall(QString to, CallParty party);
    /// Transfers the held first call into the current consultation call.
    QCoro::Task<> completeTransfer();
    /// Ends the current consultation call and resumes its first call.
    QCoro::Task<> cancelConsult();
    ConsultPartners consultPartners(const CallEntry &entry) const;

    // ---- conference and merge -------------------------------------------------------------

    /// Starts a conference on the host call, or merges a call into it, or joins a room.
    QCoro::Task<> conference(QString hostId, std::optional<QString> mergeId, std::optional<QString> roomId);
    /// The other active calls without a hand-off in progress, in list order.
    QList<CallEntry> mergeCandidates(const QString &callId) const;
    /// Merges every candidate and the call into one conference, one after the other.
    QCoro::Task<> merge(QString callId);
    /// Reads the roster of the call's room; a room that is over is forgotten.
    QCoro::Task<> refreshRoom(QString callId);
    QCoro::Task<> conferenceAction(QString callId, QString action);
    QCoro::Task<> memberAction(QString callId, ConferenceMember member, QString action);
    /// After a merge into the call completed: takes it off hold when held, reads its room.
    QCoro::Task<> resumeHeld(QString callId);

    // ---- takes and listening ---------------------------------------------------------------

    QCoro::Task<> takeQueueCaller(QString queueId, QString callerId, QString label);
    QCoro::Task<> takeCallback(QString requestId, QString label);
    QCoro::Task<> listen(QString callId, QString leg, QString name, CallBarWords::ListenMode mode);
    /// Switches a listening call's mode, or keeps it pending until the call is active.
    QCoro::Task<> setListenMode(QString callId, CallBarWords::ListenMode mode);

    // ---- recording ------------------------------------------------------------------------

    /// The call's recording state; the empty one when none is known.
    Recording recording(const QString &callId) const;
    /// Asks for a recording change ("pause", "resume", "stop"); one in flight per call.
    void changeRecording(const QString &callId, QString action);
    /// Reads the recording state at 0, 1, 2 and 4 s after the media connects, once per call.
    void startRecordingPoll(const QString &callId);

    // ---- notes ----------------------------------------------------------------------------

    QCoro::Task<QList<CallNote>> loadNotes(QString callId);
    QCoro::Task<CallNote> addNote(QString callId, const QString &text);

    // ---- hooks of the coordinator -----------------------------------------------------------

    /// The media of the call connected: starts its recording reads and a pending listen mode.
    void callConnected(const QString &callId);
    /// The call ended here: its recording state goes, and its hand-offs are settled.
    void callEnded(const QString &callId, bool byThem);
    /// The ended call left the list: its room, roster, park text and listen session go.
    void callDismissed(const QString &callId);
    /// A call ended by them counts as transferred when a hand-off holds it.
    bool isHandedOff(const QString &callId) const;

    // ---- writers the coordinator forwards -------------------------------------------------

    void setTransfers(QHash<QString, Transfer> transfers);
    void setParked(QHash<QString, QString> parked);
    void setRecordings(QHash<QString, Recording> recordings);
    void changeRecordings(const std::function<void(QHash<QString, Recording> &)> &change);
    void setRecordingReads(QHash<QString, CancellationToken> reads);
    void setRecordingOut(QSet<QString> out);
    void setRooms(QHash<QString, QString> rooms);
    void setRoomViews(QHash<QString, ConferenceRoom> views);
    void setListens(QHash<QString, Listening> listens);
    void changeListens(const std::function<void(QHash<QString, Listening> &)> &change);

Q_SIGNALS:
    void transfersChanged();
    void parkedChanged();
    void recordingsAboutToChange();
    void recordingsChanged();
    void recordingReadsChanged();
    void recordingOutChanged();
    void roomsChanged();
    void roomViewsChanged();
    void listensAboutToChange();
    void listensChanged();

private:
    /// The live call of the id, when the id reads as a call UUID.
    std::shared_ptr<LiveCall> liveCall(const QString &callId) const;
    void showToast(const QString &message, bool isError) const;
    /// The usable registration's id as the server names this computer; none (and the toast
    /// "Turn on calls from this computer first.") without one or without a session.
    std::optional<QString> endpointId() const;

    static QCoro::Task<> watchTransfer(QPointer<CallControl> self, QSet<QString> legs, CancellationToken timer);
    void beginMerge(const QString &mergeId, const QString &hostId);
    void mergeFailed(const QString &mergeId);
    static QCoro::Task<> watchMerge(QPointer<CallControl> self, QString mergeId, CancellationToken timer);
    /// After a failed merge: learns the host's room from its call record.
    QCoro::Task<> readHostRoom(std::shared_ptr<LiveCall> host);
    void settleHandoffs(const QString &callId, bool transferred);
    /// POST of a room or member action (the path from the call's room id), a toast on failure
    /// or `done` on success, then the roster read again.
    QCoro::Task<> roomAction(QString callId, std::function<QString(const QString &room)> path,
                             std::optional<QString> done);
    /// A request on a call's own client, its answer decoded; CancelledError, with nothing sent,
    /// for a call that is not live here.
    template<typename T>
    QCoro::Task<T> fetchOnCall(QString callId, QString tail, QString method, std::optional<JSONObject> body = {})
    {
        const std::shared_ptr<LiveCall> call = liveCall(callId);
        if (!call)
            throw CancelledError();
        const QString path = QStringLiteral("calls/") + call->id + u'/' + tail;
        co_return co_await call->client.fetch<T>(path, method, body);
    }

    QCoro::Task<> runTake(QString path, QString failureText, QString label, bool callback);
    static QCoro::Task<> applyPendingListenMode(QPointer<CallControl> self, QString callId,
                                                CallBarWords::ListenMode mode);

    static QCoro::Task<> pollRecording(QPointer<CallControl> self, QString callId, CancellationToken token);
    QCoro::Task<> readRecording(QString callId);
    void applyRecordingView(const QString &callId, const CallRecordingView &view);
    static QCoro::Task<> sendRecordingAction(QPointer<CallControl> self, std::shared_ptr<LiveCall> call,
                                             QString action);
    void finishRecordingAction(const QString &callId);

    const std::unique_ptr<ControlContext> m_context;
    QHash<QString, Transfer> m_transfers;
    QHash<QString, QString> m_parked;
    QHash<QString, Recording> m_recordings;
    QHash<QString, CancellationToken> m_recordingReads;
    QSet<QString> m_recordingOut;
    QHash<QString, QString> m_rooms;
    QHash<QString, ConferenceRoom> m_roomViews;
    QHash<QString, Listening> m_listens;
};

} // namespace ostrane::coordinator
