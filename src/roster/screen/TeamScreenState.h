#pragma once

#include "calling/timing/SyncScheduler.h"
#include "coordinator/MacCallCoordinator.h"
#include "foundation/records/ActiveCalls.h"
#include "foundation/records/RingGroup.h"
#include "foundation/session/QuorvelSession.h"
#include "ownline/store/OwnLineStore.h"
#include "roster/rows/TeamRowsModel.h"
#include "roster/words/TeamLiveRows.h"
#include "team/hub/MacTenantLive.h"
#include "team/store/CallbacksStore.h"
#include "team/store/OwnAgentStore.h"
#include "team/words/CoworkerNames.h"
#include "team/words/TeamWords.h"
#include "ui/toasts/MacToasts.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace ostrane {

/// The view state of the Team screen: the rows of every group (waiting callers, parked calls,
/// callback requests, queues, calls in progress, people, ring groups), recomputed from the
/// stores whenever one changes and once a second, and the screen's actions: take a waiting
/// caller or a callback request (one take at a time for the whole screen), pick up a parked
/// call, call a coworker, listen to a call, hang a call up after the confirmation, change the
/// own queue status. `start` when the screen shows (the live demands, the ring groups, the
/// callback requests again 30 s after each read ends, the own agent record), `stop` when it
/// goes. Main thread.
class TeamScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::MacToasts *toasts READ toasts WRITE setToasts NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::MacTenantLive *live READ live WRITE setLive NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::OwnAgentStore *agent READ agent WRITE setAgent NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::OwnLineStore *ownLine READ ownLine WRITE setOwnLine NOTIFY objectsChanged)

    Q_PROPERTY(ostrane::TeamRowsModel *waiting READ waiting CONSTANT)
    Q_PROPERTY(ostrane::TeamRowsModel *parked READ parked CONSTANT)
    Q_PROPERTY(ostrane::TeamRowsModel *callbacks READ callbacks CONSTANT)
    Q_PROPERTY(ostrane::TeamRowsModel *queues READ queues CONSTANT)
    Q_PROPERTY(ostrane::TeamRowsModel *calls READ calls CONSTANT)
    Q_PROPERTY(ostrane::TeamRowsModel *people READ people CONSTANT)
    Q_PROPERTY(ostrane::TeamRowsModel *ringGroups READ ringGroups CONSTANT)

    /// "3 free of 12"; empty while statuses or the people are unknown.
    Q_PROPERTY(QString freeSummary READ freeSummary NOTIFY shownChanged)
    Q_PROPERTY(bool showsUnavailable READ showsUnavailable NOTIFY shownChanged)
    Q_PROPERTY(bool allQuiet READ allQuiet NOTIFY shownChanged)
    Q_PROPERTY(bool statusesKnown READ statusesKnown NOTIFY shownChanged)
    /// "loading", "failed", "empty" or "rows": what the people panel holds.
    Q_PROPERTY(QString peopleState READ peopleState NOTIFY shownChanged)
    Q_PROPERTY(QString peopleNote READ peopleNote NOTIFY shownChanged)
    /// "all", "free" or "busy"; kept while the chips are hidden.
    Q_PROPERTY(QString filter READ filterName WRITE setFilterName NOTIFY shownChanged)
    Q_PROPERTY(QStringList filters READ filters CONSTANT)

    /// The waiting caller or callback request being taken; empty when none.
    Q_PROPERTY(QString taking READ takingText NOTIFY takingChanged)
    /// The call waiting for the hang-up confirmation; empty when none.
    Q_PROPERTY(QString hangingUp READ hangingUpId NOTIFY hangingUpChanged)
    Q_PROPERTY(QString hangUpMessage READ hangUpMessage NOTIFY hangingUpChanged)

    /// The own queue status: "available", "onBreak", "loggedOut"; empty without an agent record.
    Q_PROPERTY(QString agentStatus READ agentStatus NOTIFY agentShownChanged)
    Q_PROPERTY(bool showsPicker READ showsPicker NOTIFY agentShownChanged)
    Q_PROPERTY(bool allowBreaks READ allowBreaks NOTIFY agentShownChanged)
    Q_PROPERTY(bool agentSaving READ agentSaving NOTIFY agentShownChanged)
    /// "error", "card" or "" (nothing).
    Q_PROPERTY(QString agentCard READ agentCard NOTIFY agentShownChanged)
    Q_PROPERTY(QString agentError READ agentError NOTIFY agentShownChanged)
    Q_PROPERTY(QString ownStatus READ ownStatus NOTIFY agentShownChanged)
    Q_PROPERTY(QString ownNote READ ownNote NOTIFY agentShownChanged)
    Q_PROPERTY(QString ownQueues READ ownQueues NOTIFY agentShownChanged)

public:
    explicit TeamScreenState(QObject *parent = nullptr);
    ~TeamScreenState() override;

    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    MacToasts *toasts() const { return m_toasts; }
    void setToasts(MacToasts *toasts);
    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    MacTenantLive *live() const { return m_live; }
    void setLive(MacTenantLive *live);
    OwnAgentStore *agent() const { return m_agent; }
    void setAgent(OwnAgentStore *agent);
    OwnLineStore *ownLine() const { return m_ownLine; }
    void setOwnLine(OwnLineStore *ownLine);

    TeamRowsModel *waiting() const { return m_waiting; }
    TeamRowsModel *parked() const { return m_parked; }
    TeamRowsModel *callbacks() const { return m_callbacks; }
    TeamRowsModel *queues() const { return m_queues; }
    TeamRowsModel *calls() const { return m_calls; }
    TeamRowsModel *people() const { return m_people; }
    TeamRowsModel *ringGroups() const { return m_ringGroups; }
    CallbacksStore *callbackStore() const { return m_callbackStore; }

    QString freeSummary() const { return m_freeSummary; }
    bool showsUnavailable() const { return m_showsUnavailable; }
    bool allQuiet() const { return m_allQuiet; }
    bool statusesKnown() const { return m_statusesKnown; }
    QString peopleState() const { return m_peopleState; }
    QString peopleNote() const;
    QString filterName() const;
    void setFilterName(const QString &name);
    QStringList filters() const;
    /// "All", "Free", "Busy or away".
    Q_INVOKABLE QString filterTitle(const QString &name) const;
    QString takingText() const { return m_taking.value_or(QString()); }
    QString hangingUpId() const { return m_hangingUp ? m_hangingUp->id : QString(); }
    QString hangUpMessage() const;

    QString agentStatus() const;
    bool showsPicker() const;
    bool allowBreaks() const;
    bool agentSaving() const { return m_agent && m_agent->saving(); }
    QString agentCard() const;
    QString agentError() const { return m_agent ? m_agent->errorText() : QString(); }
    QString ownStatus() const;
    QString ownNote() const;
    QString ownQueues() const;

    /// The user's own extension: the own line's number, else the registration's line's.
    std::optional<QString> ownExtension() const;
    /// The moment the rows were last worked out for (tests set it).
    void setNow(const QDateTime &now);
    /// The timers of the callback requests' polling (tests: a manual clock); the main loop's
    /// when unset.
    void setScheduler(std::shared_ptr<SyncScheduler> scheduler);

    /// The screen shows: the live demands, the ring groups, the callback requests (again 30 s
    /// after each read ends) and the own agent record when none is held.
    Q_INVOKABLE void start();
    /// The screen goes: the demands are released and the polling stops. Actions already
    /// started run to their end.
    Q_INVOKABLE void stop();
    /// Take the waiting caller (by its call id) or the callback request; nothing while a take
    /// runs.
    Q_INVOKABLE void take(const QString &callerCall);
    Q_INVOKABLE void takeCallback(const QString &requestId);
    /// Dials the parked call's pick-up number.
    Q_INVOKABLE void pickUp(const QString &slot);
    Q_INVOKABLE void callPerson(const QString &personId);
    /// The choice (by its place in the row's listen menu) of a call.
    Q_INVOKABLE void listen(const QString &callId, int choice);
    /// A call row's Hang up: the confirmation asks first.
    Q_INVOKABLE void askHangUp(const QString &callId);
    /// "Hang up" for the call the confirmation presented: the request goes out.
    Q_INVOKABLE void confirmHangUp(const QString &callId);
    /// "Cancel" or any other dismissal.
    Q_INVOKABLE void cancelHangUp();
    Q_INVOKABLE void chooseStatus(const QString &status);
    /// "Try again" of the own status card.
    Q_INVOKABLE void retryAgent();

    /// POST active-calls/<id>/hangup, its toast, then a prompt read of the calls.
    QCoro::Task<> hangUp(ActiveCalls::Call call);

Q_SIGNALS:
    void objectsChanged();
    void shownChanged();
    void takingChanged();
    void hangingUpChanged();
    void agentShownChanged();

private:
    void follow();
    void rebuild();
    void setTaking(std::optional<QString> taking);
    QCoro::Task<> runTake(QString id, bool callback);
    QCoro::Task<> loadRingGroups(quint64 showing);
    /// Reads the callback requests, and again 30 s after the read ends, while this showing lasts.
    void pollCallbacks(quint64 showing);
    void placeCall(const QString &number, CallParty party);

    QPointer<QuorvelSession> m_session;
    QPointer<MacToasts> m_toasts;
    QPointer<MacCallCoordinator> m_coordinator;
    QPointer<MacTenantLive> m_live;
    QPointer<OwnAgentStore> m_agent;
    QPointer<OwnLineStore> m_ownLine;
    TeamRowsModel *m_waiting;
    TeamRowsModel *m_parked;
    TeamRowsModel *m_callbacks;
    TeamRowsModel *m_queues;
    TeamRowsModel *m_calls;
    TeamRowsModel *m_people;
    TeamRowsModel *m_ringGroups;
    CallbacksStore *m_callbackStore;
    QTimer m_tick;
    std::shared_ptr<SyncScheduler> m_scheduler;
    std::unique_ptr<SyncTimer> m_nextPoll;
    std::optional<QDateTime> m_fixedNow;
    /// The time of the last tick: what rows are drawn for until the next.
    QDateTime m_tickNow;
    TeamLiveRows m_liveRows;
    /// The people as the store lists them, in the people order, and their names as the ring
    /// groups look them up.
    std::optional<QList<DirectoryEntry>> m_sortedFrom;
    QList<DirectoryEntry> m_sorted;
    CoworkerNames m_coworkers;
    /// The store and its calls' serial the rows were last drawn for.
    QPointer<TeamStore> m_drawnTeam;
    quint64 m_drawnSerial = 0;
    QList<RingGroup> m_groups;
    TeamWords::PeopleFilter m_filter = TeamWords::PeopleFilter::all;
    std::optional<QString> m_taking;
    std::optional<ActiveCalls::Call> m_hangingUp;
    /// The call last presented, kept after the confirmation closes for its "Hang up".
    std::optional<ActiveCalls::Call> m_presented;
    QString m_freeSummary;
    bool m_showsUnavailable = false;
    bool m_allQuiet = false;
    bool m_statusesKnown = false;
    QString m_peopleState = QStringLiteral("loading");
    std::unique_ptr<TenantDemand> m_demand;
    /// Bumped by every start and stop: the tasks of an earlier showing end.
    quint64 m_showing = 0;
    bool m_started = false;
    QList<QMetaObject::Connection> m_following;
};

} // namespace ostrane
