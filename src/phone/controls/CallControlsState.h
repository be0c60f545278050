#pragma once

#include "calling/model/CallEntry.h"
#include "coordinator/MacCallCoordinator.h"
#include "foundation/session/QuorvelSession.h"
#include "phone/common/ConferenceLineLookUp.h"
#include "phone/controls/ParticipantsModel.h"
#include "phone/controls/RecordWords.h"
#include "shell/state/MacShell.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The controls of one live call that the call bar and the call screen share beside mute, hold
/// and the popovers: handing the call on (Transfer, Merge or Add, Park, Voicemail drop, a
/// conference on the user's line or in a company room), the consultation pair, the recording
/// control, a supervisor's listen modes, and the host controls and participants of a
/// conference room. It reads the coordinator's state for `callId` and starts one coordinator
/// operation per press, which nothing waits for; the coordinator reports every outcome. While
/// the call is in a room it reads the room again every 3 seconds. The rooms the user may start
/// a conference in come from the conference line's look-up it is given. Main thread.
class CallControlsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(ostrane::MacShell *shell READ shell WRITE setShell NOTIFY shellChanged)
    Q_PROPERTY(QString callId READ callId WRITE setCallId NOTIFY callIdChanged)
    Q_PROPERTY(ostrane::ConferenceLineLookUp *conferenceLine READ conferenceLine WRITE setConferenceLine NOTIFY
                   conferenceLineChanged)

    /// The call is in a conference room (and not ending, ended or failed).
    Q_PROPERTY(bool inRoom READ inRoom NOTIFY changed)
    /// The room's host has locked it; false before the room is read.
    Q_PROPERTY(bool roomLocked READ roomLocked NOTIFY changed)
    /// "Unlock" or "Lock", the host menu's third item.
    Q_PROPERTY(QString lockTitle READ lockTitle NOTIFY changed)
    Q_PROPERTY(ostrane::ParticipantsModel *participants READ participants CONSTANT)
    /// The call was placed to consult about another call.
    Q_PROPERTY(bool consulting READ consulting NOTIFY changed)
    /// "Cancel, back to Ann" …
    Q_PROPERTY(QString cancelTitle READ cancelTitle NOTIFY changed)
    /// The call is active with no transfer, merge or drop under way: it can be handed on.
    Q_PROPERTY(bool canHandOver READ canHandOver NOTIFY changed)
    /// The transfer group stands: a lasting call, not in a room, not listened to, not consulting.
    Q_PROPERTY(bool showsTransferGroup READ showsTransferGroup NOTIFY changed)
    /// Merge (another call can join it) or Add, for a company account; neither otherwise.
    Q_PROPERTY(bool showsMerge READ showsMerge NOTIFY changed)
    Q_PROPERTY(bool showsAdd READ showsAdd NOTIFY changed)
    /// The account's park slots; 0 leaves Park out.
    Q_PROPERTY(int parkSlots READ parkSlots NOTIFY changed)
    /// Voicemail drop: an outgoing call of an account with the hosted phone system.
    Q_PROPERTY(bool showsDrop READ showsDrop NOTIFY changed)
    /// Start a conference call: not a call that itself joins one by code.
    Q_PROPERTY(bool showsConference READ showsConference NOTIFY changed)
    /// The company rooms the user may host in, as {id, name, number}; empty until looked up.
    Q_PROPERTY(QVariantList hostable READ hostable NOTIFY changed)
    /// The recording control stands: the call is active, not in a room, not listened to.
    Q_PROPERTY(bool showsRecord READ showsRecord NOTIFY changed)
    Q_PROPERTY(RecordForm recordForm READ recordForm NOTIFY changed)
    Q_PROPERTY(QString recordTitle READ recordTitle NOTIFY changed)
    Q_PROPERTY(QString recordToggleTitle READ recordToggleTitle NOTIFY changed)
    /// This computer listens to the call as a supervisor; `listenMode` is the confirmed mode
    /// ("listen", "whisper" or "join").
    Q_PROPERTY(bool listening READ listening NOTIFY changed)
    Q_PROPERTY(QString listenMode READ listenMode NOTIFY changed)

public:
    enum class RecordForm { None, Pending, Record, Menu };
    Q_ENUM(RecordForm)

    explicit CallControlsState(QObject *parent = nullptr);
    ~CallControlsState() override;

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    MacShell *shell() const { return m_shell; }
    void setShell(MacShell *shell);
    QString callId() const { return m_callId; }
    void setCallId(const QString &callId);
    ConferenceLineLookUp *conferenceLine() const { return m_conferenceLine; }
    void setConferenceLine(ConferenceLineLookUp *conferenceLine);

    bool inRoom() const;
    bool roomLocked() const;
    QString lockTitle() const { return roomLocked() ? QStringLiteral("Unlock") : QStringLiteral("Lock"); }
    ParticipantsModel *participants() { return &m_participants; }
    bool consulting() const;
    QString cancelTitle() const;
    bool canHandOver() const;
    bool showsTransferGroup() const;
    bool showsMerge() const;
    bool showsAdd() const;
    int parkSlots() const;
    bool showsDrop() const;
    bool showsConference() const;
    QVariantList hostable() const;
    bool showsRecord() const;
    RecordForm recordForm() const;
    QString recordTitle() const { return record().title; }
    QString recordToggleTitle() const { return record().toggleTitle; }
    bool listening() const;
    QString listenMode() const;

    /// The hand-over condition: active, with no transfer, merge or drop under way.
    static bool handsOver(const CallEntry &entry);
    /// Whether the company account offers Merge or Add at all.
    static bool isBusiness(const QuorvelSession *session);

    Q_INVOKABLE void merge();
    /// Add: the dial field, for the party to invite; the call stays as it is.
    Q_INVOKABLE void addParty();
    /// A conference on the user's own line (an empty room id) or in the company room of that id.
    Q_INVOKABLE void startConference(const QString &roomId);
    Q_INVOKABLE void cancelConsult();
    Q_INVOKABLE void completeTransfer();
    /// Park in slot 1 to 9; 0 lets the phone system choose.
    Q_INVOKABLE void park(int slot);
    /// "start", "pause", "resume" or "stop" (once confirmed) for the recording.
    Q_INVOKABLE void changeRecording(const QString &action);
    /// "Stop recording": true when the person must confirm first; otherwise it is stopped.
    Q_INVOKABLE bool stopRecording();
    /// "mute-others", "unmute-all", "lock" or "unlock" for the room.
    Q_INVOKABLE void hostAction(const QString &action);
    /// "mute", "unmute", "hold", "unhold" or "kick" for the member of that id (in decimal).
    Q_INVOKABLE void memberAction(const QString &memberId, const QString &action);
    /// "listen", "whisper" or "join"; the mode already on is sent again.
    Q_INVOKABLE void setListenMode(const QString &mode);

Q_SIGNALS:
    void coordinatorChanged();
    void sessionChanged();
    void shellChanged();
    void callIdChanged();
    void conferenceLineChanged();
    void changed();
    /// After every park attempt, successful or not: the parked calls are worth reading again.
    void parkEnded();

private:
    std::optional<CallEntry> entry() const;
    RecordWords record() const;
    void read();
    /// Keeps the room's reads going for the room the call is in now.
    void followRoom();
    void refreshRoom();

    QPointer<MacCallCoordinator> m_coordinator;
    QPointer<QuorvelSession> m_session;
    QPointer<MacShell> m_shell;
    QString m_callId;
    QPointer<ConferenceLineLookUp> m_conferenceLine;
    ParticipantsModel m_participants;
    /// The room whose reads run, and the timer between one read's end and the next.
    QString m_room;
    QTimer m_roomTimer;
    /// Bumped for every room change and on destruction: a read that ends later does nothing.
    quint64 m_roomRun = 0;
    bool m_reading = false;
};

} // namespace ostrane
