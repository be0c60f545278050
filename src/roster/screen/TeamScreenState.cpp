/*
 * Turns the live stores, the callback requests and the ring groups into the row models of the Team
 * screen, and carries out what its buttons ask for. Store signals, wired by follow(), and a
 * one-second tick lead to rebuild(), which works out the rows and the summary states from what the
 * stores hold at that moment. start() and stop() bracket a showing, and its number, m_showing,
 * lets late answers of an earlier one be dropped. Actions run as detached coroutines that hold
 * weak pointers, since the screen can go before they end.
 */
#include "roster/screen/TeamScreenState.h"

#include "calling/timing/MainScheduler.h"
#include "foundation/api/APIError.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/json/JsonCodec.h"
#include "foundation/session/QuorvelSession.h"
#include "roster/words/TeamScreenWords.h"
#include "team/words/TeamLookups.h"
#include "ui/toasts/MacToasts.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace ostrane {

namespace {

/// The `data` of a hang-up answer.
struct HangupAnswer {
    // The word that hangUpToast() turns into the toast's text and its error flag.
    QString outcome;
};
OSTRANE_JSON_RECORD(HangupAnswer, outcome)

constexpr double kCallbackPollSeconds = 30;

// Reads the names that agentStatus() gives out; another name gives nothing, and chooseStatus()
// then does nothing.
std::optional<AgentStatus> statusNamed(const QString &name)
{
    if (name == QLatin1String("available"))
        return AgentStatus::available;
    if (name == QLatin1String("onBreak"))
        return AgentStatus::onBreak;
    if (name == QLatin1String("loggedOut"))
        return AgentStatus::loggedOut;
    return std::nullopt;
}

// These names go out through filterName() and filters() and come back through setFilterName(), so
// they have to stay readable by peopleFilterNamed(). The switch has no default, which lets a
// compiler point out a filter added later.
QString nameOf(TeamWords::PeopleFilter filter)
{
    switch (filter) {
    case TeamWords::PeopleFilter::free:
        return QStringLiteral("free");
    case TeamWords::PeopleFilter::busy:
        return QStringLiteral("busy");
    case TeamWords::PeopleFilter::all:
        break;
    }
    return QStringLiteral("all");
}

} // namespace

TeamScreenState::TeamScreenState(QObject *parent)
    : QObject(parent)
    , m_waiting(new TeamRowsModel(this))
    , m_parked(new TeamRowsModel(this))
    , m_callbacks(new TeamRowsModel(this))
    , m_queues(new TeamRowsModel(this))
    , m_calls(new TeamRowsModel(this))
    , m_people(new TeamRowsModel(this))
    , m_ringGroups(new TeamRowsModel(this))
    , m_callbackStore(new CallbacksStore(this))
    , m_scheduler(std::make_shared<MainScheduler>())
{
    m_tick.setInterval(1000);
    // The tick moves the rows' time on by itself; a redraw caused by a store leaves m_tickNow
    // where it is.
    connect(&m_tick, &QTimer::timeout, this, [this] {
        m_tickNow = QDateTime::currentDateTimeUtc();
        rebuild();
    });
    connect(m_callbackStore, &CallbacksStore::readChanged, this, &TeamScreenState::rebuild);
    connect(m_callbackStore, &CallbacksStore::errorChanged, this, &TeamScreenState::rebuild);
}

TeamScreenState::~TeamScreenState() = default;

void TeamScreenState::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    follow();
}

void TeamScreenState::setToasts(MacToasts *toasts)
{
    if (m_toasts == toasts)
        return;
    // No row and no connection depends on the toasts, so follow() is not needed here.
    m_toasts = toasts;
    Q_EMIT objectsChanged();
}

void TeamScreenState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (m_coordinator == coordinator)
        return;
    m_coordinator = coordinator;
    follow();
}

void TeamScreenState::setLive(MacTenantLive *live)
{
    if (m_live == live)
        return;
    m_live = live;
    follow();
}

void TeamScreenState::setAgent(OwnAgentStore *agent)
{
    if (m_agent == agent)
        return;
    m_agent = agent;
    follow();
}

void TeamScreenState::setOwnLine(OwnLineStore *ownLine)
{
    if (m_ownLine == ownLine)
        return;
    m_ownLine = ownLine;
    follow();
}

// Drops the connections made last time and makes them anew for the present objects, then redraws.
// It runs when an object is set and when the hub replaces a store, so it must work with any of
// them missing.
void TeamScreenState::follow()
{
    // Without this a repeated call would add a second connection to the same store, and one change
    // would rebuild twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_following))
        disconnect(connection);
    m_following.clear();
    const auto redraw = [this] { rebuild(); };
    // The own agent feeds no row in rebuild(), so its changes announce its card and leave the rows
    // alone.
    const auto agentShown = [this] { Q_EMIT agentShownChanged(); };
    if (m_live) {
        // Each start of the hub makes new stores: follow the ones of the moment.
        m_following << connect(m_live, &MacTenantLive::teamChanged, this, &TeamScreenState::follow)
                    << connect(m_live, &MacTenantLive::queuesChanged, this, &TeamScreenState::follow)
                    << connect(m_live, &MacTenantLive::parkedChanged, this, &TeamScreenState::follow);
        // A store that does not exist yet is passed over; the hub's signals above bring follow()
        // back once there is one.
        if (TeamStore *team = m_live->team()) {
            m_following << connect(team, &TeamStore::peopleChanged, this, redraw)
                        << connect(team, &TeamStore::peopleFailedChanged, this, redraw)
                        << connect(team, &TeamStore::callsChanged, this, redraw)
                        << connect(team, &TeamStore::staleChanged, this, redraw);
        }
        if (LiveQueuesStore *queues = m_live->queues()) {
            m_following << connect(queues, &LiveQueuesStore::readChanged, this, redraw)
                        << connect(queues, &LiveQueuesStore::failedChanged, this, redraw);
        }
        if (ParkedCallsStore *parked = m_live->parked())
            m_following << connect(parked, &ParkedCallsStore::rowsChanged, this, redraw);
    }
    if (m_coordinator) {
        m_following << connect(m_coordinator, &MacCallCoordinator::deviceChanged, this, redraw)
                    << connect(m_coordinator, &MacCallCoordinator::lineChanged, this, redraw);
    }
    if (m_ownLine)
        m_following << connect(m_ownLine, &OwnLineStore::lineChanged, this, redraw);
    if (m_session)
        m_following << connect(m_session, &QuorvelSession::userChanged, this, redraw);
    if (m_agent) {
        m_following << connect(m_agent, &OwnAgentStore::agentChanged, this, agentShown)
                    << connect(m_agent, &OwnAgentStore::errorChanged, this, agentShown)
                    << connect(m_agent, &OwnAgentStore::savingChanged, this, agentShown)
                    << connect(m_agent, &OwnAgentStore::notAnAgentChanged, this, agentShown);
    }
    // Sent without comparing, because a replaced store can change what is shown while the objects
    // set here stay the same.
    Q_EMIT objectsChanged();
    Q_EMIT agentShownChanged();
    rebuild();
}

// The own line's number comes first. A line that is missing or has no number falls through to the
// coordinator's line, and without either there is no own extension.
std::optional<QString> TeamScreenState::ownExtension() const
{
    if (m_ownLine) {
        if (const std::optional<PhoneLine> line = m_ownLine->line(); line && line->number)
            return line->number;
    }
    if (m_coordinator) {
        if (const auto line = m_coordinator->line())
            return line->number;
    }
    return std::nullopt;
}

void TeamScreenState::setNow(const QDateTime &now)
{
    // Once set, this time wins over the tick's in rebuild(), so the rows stay at it while the
    // ticks go on.
    m_fixedNow = now;
    rebuild();
}

// Works out every group from the stores in one pass and hands each model its new list. The order
// matters: the live rows are updated before the call, people and summary parts that read them, and
// shownChanged goes out last, when the members it stands for agree with each other. Missing stores
// give empty groups.
void TeamScreenState::rebuild()
{
    TeamScreenWords::Context context;
    // Between ticks the rows keep the tick's time, so a change redraws only what it touched.
    if (!m_tickNow.isValid())
        m_tickNow = QDateTime::currentDateTimeUtc();
    context.now = m_fixedNow.value_or(m_tickNow);
    context.taking = m_taking;
    context.deviceUsable = m_coordinator && m_coordinator->hasUsableDevice();
    context.ownExtension = ownExtension();
    const QuorvelUser *user = signedInUser(m_session);
    context.ownerOrAdmin = user && user->isOwnerOrAdmin();

    TeamStore *const team = m_live ? m_live->team() : nullptr;
    const LiveQueuesStore *queues = m_live ? m_live->queues() : nullptr;
    const ParkedCallsStore *parked = m_live ? m_live->parked() : nullptr;
    const bool known = team && TeamLookups::statusesKnown(*team);
    // A named empty value, so the reference below has something to bind to when there is no queue
    // store.
    const std::optional<LiveQueues> noBoard;
    const std::optional<LiveQueues> &board = queues ? queues->read() : noBoard;

    const QList<QueueWords::Waiting> waiting = TeamScreenWords::waitingCallers(board, queues && queues->failed());
    m_waiting->setRows(TeamScreenWords::waitingRows(waiting, context));
    m_parked->setRows(parked ? TeamScreenWords::parkedRows(parked->rows(), context.now) : QList<TeamRowItem>());
    const std::optional<CallbackRequests> &read = m_callbackStore->read();
    // The requests count as live only if they have been read, the answer says so and the store
    // reports no error.
    m_callbacks->setRows(TeamScreenWords::callbackRows(read, read && read->live && !m_callbackStore->error(), context));
    m_queues->setRows(TeamScreenWords::queueRows(board, context.now));
    // The calls in progress and the people: after a change record only the rows it touched.
    const std::optional<QList<DirectoryEntry>> noPeople;
    const std::optional<QList<DirectoryEntry>> &listed = team ? team->people() : noPeople;
    // Sorting and collecting names is done again only when the list itself differs, not on each
    // tick.
    if (listed != m_sortedFrom) {
        m_sortedFrom = listed;
        m_sorted = listed ? TeamScreenWords::sortedPeople(*listed) : QList<DirectoryEntry>();
        m_coworkers = CoworkerNames(m_sorted);
    }
    const QList<DirectoryEntry> &sorted = m_sorted;
    // Unset means it is not known which calls changed; an empty set means none did. Drawn at
    // serial 7, a store still at 7 gives the empty set, at 8 its touched calls, and at 9 leaves
    // this unset because a step was missed. Another store leaves it unset too, as its serials are
    // not comparable.
    std::optional<QSet<QString>> touched;
    const quint64 serial = team ? team->callsSerial() : 0;
    if (team && team == m_drawnTeam) {
        if (serial == m_drawnSerial)
            touched.emplace();
        else if (serial == m_drawnSerial + 1)
            touched = team->touchedCalls();
    }
    m_drawnTeam = team;
    m_drawnSerial = serial;
    // Free and busy mean nothing without statuses, so everyone is listed until they are known; the
    // chosen filter itself is kept.
    const TeamWords::PeopleFilter effective = known ? m_filter : TeamWords::PeopleFilter::all;
    m_liveRows.update({team ? team->calls() : std::nullopt, known, team && team->stale(), sorted, effective, context},
                      touched);
    m_calls->setRows(m_liveRows.callRows());

    // A team that is neither stale nor has any calls read is still loading, which is not shown as
    // unavailable.
    const bool unavailable = team && !known && (team->stale() || team->calls().has_value());
    // Quiet is claimed only with known statuses. A missing parked store counts as no parked calls;
    // the queues and ring groups have no say.
    const bool quiet = known && waiting.isEmpty() && m_liveRows.callRows().isEmpty()
        && (!parked || parked->rows().isEmpty()) && m_callbackStore->requestCount() == 0;
    // Compared before the members are overwritten below, or no difference would be left to see.
    const bool changed = unavailable != m_showsUnavailable || quiet != m_allQuiet || known != m_statusesKnown;
    m_showsUnavailable = unavailable;
    m_allQuiet = quiet;
    m_statusesKnown = known;

    // People.
    const QList<std::optional<PersonStatus>> &statuses = m_liveRows.statuses();
    m_people->setRows(m_liveRows.peopleRows());
    m_ringGroups->setRows(TeamScreenWords::ringGroupRows(m_groups, m_coworkers, context.ownExtension));
    QString summary;
    if (known && team->people()) {
        // A person without a status is not counted as free, but does count in the total.
        const qsizetype free = std::count_if(statuses.cbegin(), statuses.cend(), [](const auto &status) {
            return status && status->kind == PersonStatus::Kind::free;
        });
        summary = TeamScreenWords::freeSummary(free, sorted.size());
    }
    // A failed read is told apart from one still to come. Empty is judged by the rows drawn, so a
    // filter that matches no one gives it as well, and peopleNote() words it by the filter.
    QString peopleState = QStringLiteral("rows");
    if (!team || !team->people())
        peopleState = team && team->peopleFailed() ? QStringLiteral("failed") : QStringLiteral("loading");
    else if (m_people->rowCount() == 0)
        peopleState = QStringLiteral("empty");
    if (changed || summary != m_freeSummary || peopleState != m_peopleState) {
        m_freeSummary = summary;
        m_peopleState = peopleState;
        Q_EMIT shownChanged();
    }
}

QString TeamScreenState::peopleNote() const
{
    // Beyond a failure the text depends on the filter alone, so it fits only while peopleState is
    // "empty".
    if (m_peopleState == QLatin1String("failed"))
        return QStringLiteral("The people couldn’t be read.");
    switch (m_filter) {
    case TeamWords::PeopleFilter::free:
        return QStringLiteral("No one is free right now.");
    case TeamWords::PeopleFilter::busy:
        return QStringLiteral("No one is busy or away.");
    case TeamWords::PeopleFilter::all:
        break;
    }
    return QStringLiteral("No coworkers yet.");
}

QString TeamScreenState::filterName() const
{
    return nameOf(m_filter);
}

void TeamScreenState::setFilterName(const QString &name)
{
    const std::optional<TeamWords::PeopleFilter> filter = TeamWords::peopleFilterNamed(name);
    // An unknown name leaves the filter as it was.
    if (!filter || *filter == m_filter)
        return;
    m_filter = *filter;
    rebuild();
    // rebuild() sends this signal only when a summary or state differs, and a new filter may
    // change neither while its name has changed.
    Q_EMIT shownChanged();
}

QStringList TeamScreenState::filters() const
{
    QStringList names;
    for (const TeamWords::PeopleFilter filter :
         {TeamWords::PeopleFilter::all, TeamWords::PeopleFilter::free, TeamWords::PeopleFilter::busy})
        names.append(nameOf(filter));
    return names;
}

QString TeamScreenState::filterTitle(const QString &name) const
{
    const std::optional<TeamWords::PeopleFilter> filter = TeamWords::peopleFilterNamed(name);
    return filter ? TeamWords::label(*filter) : QString();
}

QString TeamScreenState::hangUpMessage() const
{
    return m_hangingUp ? TeamScreenWords::hangUpMessage(*m_hangingUp) : QString();
}

// ---- the own agent ------------------------------------------------------------------------

QString TeamScreenState::agentStatus() const
{
    // An empty text means there is no agent, which differs from an agent who is logged out.
    if (!m_agent || !m_agent->agent())
        return {};
    switch (m_agent->agent()->status) {
    case AgentStatus::available:
        return QStringLiteral("available");
    case AgentStatus::onBreak:
        return QStringLiteral("onBreak");
    case AgentStatus::loggedOut:
        break;
    }
    return QStringLiteral("loggedOut");
}

bool TeamScreenState::showsPicker() const
{
    // An agent who is always available has nothing to pick; ownNote() says why instead.
    return m_agent && m_agent->agent() && !m_agent->agent()->always_available;
}

bool TeamScreenState::allowBreaks() const
{
    return m_agent && m_agent->agent() && m_agent->agent()->allow_breaks;
}

QString TeamScreenState::agentCard() const
{
    if (!m_agent)
        return {};
    // An error wins over an agent read earlier, so the card gives way to it.
    if (m_agent->error())
        return QStringLiteral("error");
    return m_agent->agent() ? QStringLiteral("card") : QString();
}

QString TeamScreenState::ownStatus() const
{
    return m_agent && m_agent->agent() ? OwnAgentStore::sentence(m_agent->agent()->status) : QString();
}

QString TeamScreenState::ownNote() const
{
    if (!m_agent || !m_agent->agent())
        return {};
    // Asked first, because for an agent kept available the breaks setting makes no difference.
    if (m_agent->agent()->always_available)
        return QStringLiteral("Your administrator keeps you available.");
    if (!m_agent->agent()->allow_breaks)
        return QStringLiteral("Breaks aren't turned on for you. Ask your administrator.");
    return {};
}

QString TeamScreenState::ownQueues() const
{
    return m_agent && m_agent->agent() ? OwnAgentStore::queueSummary(*m_agent->agent()) : QString();
}

void TeamScreenState::chooseStatus(const QString &status)
{
    const std::optional<AgentStatus> chosen = statusNamed(status);
    // Choosing the status already held sends nothing.
    if (!chosen || !m_agent || !m_agent->agent() || m_agent->agent()->status == *chosen)
        return;
    // The function keeps the toasts and not this, so the answer can still be shown when the screen
    // has gone.
    StatusToast toast = [toasts = m_toasts](const QString &message, bool isError, std::function<QCoro::Task<>()> undo) {
        if (toasts)
            toasts->show(message, isError, std::move(undo));
    };
    detach(m_agent->setStatus(*chosen, m_session, std::move(toast), true));
}

void TeamScreenState::retryAgent()
{
    if (m_agent)
        detach(m_agent->load(m_session));
}

// ---- showing --------------------------------------------------------------------------------

void TeamScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    // The reads started below carry this number and drop their answer if it has moved on by the
    // time they return.
    const quint64 showing = ++m_showing;
    // Held for as long as the screen shows; stop() lets it go.
    if (m_live)
        m_demand = m_live->keepTeamLive();
    // Skipped once the agent is there or the user is known not to be one.
    if (m_agent && !m_agent->agent() && !m_agent->notAnAgent())
        detach(m_agent->load(m_session));
    detach(loadRingGroups(showing));
    // The callback requests at once, then 30 s after each read ends while the screen shows.
    pollCallbacks(showing);
    m_tick.start();
    // The timer first fires a second from now, and the time may be left from an earlier showing,
    // so it is renewed before drawing.
    m_tickNow = QDateTime::currentDateTimeUtc();
    rebuild();
}

void TeamScreenState::stop()
{
    if (!m_started)
        return;
    m_started = false;
    // Makes ring group and callback reads still under way count as belonging to an earlier
    // showing.
    ++m_showing;
    m_demand.reset();
    // A poll that is waiting for its time is called off, so none is left over when the screen is
    // shown again.
    if (m_nextPoll) {
        m_nextPoll->invalidate();
        m_nextPoll.reset();
    }
    m_tick.stop();
}

QCoro::Task<> TeamScreenState::loadRingGroups(quint64 showing)
{
    QPointer self(this);
    QList<RingGroup> groups;
    try {
        if (m_session) {
            const std::optional<QList<RingGroup>> read =
                co_await m_session->tenantRequest<std::optional<QList<RingGroup>>>(QStringLiteral("ring-groups"));
            groups = read.value_or(QList<RingGroup>());
        }
    } catch (...) {
        // The ring groups are left out without a word.
    }
    // A failed read or a missing session comes here with an empty list, which replaces groups
    // shown before. An answer for an earlier showing changes nothing.
    if (!self || showing != m_showing)
        co_return;
    m_groups = std::move(groups);
    rebuild();
}

void TeamScreenState::setScheduler(std::shared_ptr<SyncScheduler> scheduler)
{
    // Null brings back the default scheduler, so pollCallbacks() can use m_scheduler without
    // asking.
    m_scheduler = scheduler ? std::move(scheduler) : std::make_shared<MainScheduler>();
}

void TeamScreenState::pollCallbacks(quint64 showing)
{
    // Books the next poll once a read has ended, so two reads of this chain do not overlap. The
    // showing is checked here and again when the time comes, since the screen may stop during the
    // read or during the wait.
    const auto next = [this, showing] {
        if (showing != m_showing)
            return;
        m_nextPoll = m_scheduler->after(kCallbackPollSeconds, [self = QPointer(this), showing] {
            if (self && showing == self->m_showing)
                self->pollCallbacks(showing);
        });
    };
    // Without a session nothing is read, but the chain goes on and looks again after the same
    // wait.
    if (!m_session) {
        next();
        return;
    }
    QCoro::connect(m_callbackStore->refresh(m_session), this, next);
}

// ---- actions --------------------------------------------------------------------------------

void TeamScreenState::setTaking(std::optional<QString> taking)
{
    if (m_taking == taking)
        return;
    // The rows carry the take through the context, so they are drawn again along with the signal.
    m_taking = std::move(taking);
    Q_EMIT takingChanged();
    rebuild();
}

void TeamScreenState::take(const QString &callerCall)
{
    // Queue callers and callbacks share m_taking, so one take of either kind holds up both.
    if (m_taking || !m_coordinator)
        return;
    // Marked at once: a second press before the task runs finds the take out.
    setTaking(callerCall);
    detach(runTake(callerCall, false));
}

void TeamScreenState::takeCallback(const QString &requestId)
{
    if (m_taking || !m_coordinator)
        return;
    setTaking(requestId);
    detach(runTake(requestId, true));
}

// The id comes by value because the coroutine outlives the caller's string. Both kinds of take end
// by clearing m_taking, which lets the next one start.
QCoro::Task<> TeamScreenState::runTake(QString id, bool callback)
{
    // The take runs to its end even when the screen goes; only its own state needs the screen.
    const QPointer self(this);
    const QPointer<MacCallCoordinator> coordinator = m_coordinator;
    const QPointer<MacTenantLive> live = m_live;
    const QPointer<QuorvelSession> session = m_session;
    if (callback) {
        // The label is copied out of the row before the wait, during which a rebuild may replace
        // the rows. A request no longer listed is taken with an empty label.
        const QList<TeamRowItem> &rows = m_callbacks->rows();
        const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const TeamRowItem &r) { return r.id == id; });
        QString label = row == rows.cend() ? QString() : row->title;
        co_await coordinator->takeCallback(id, std::move(label));
        if (self && session)
            co_await m_callbackStore->refresh(session);
    } else {
        QString queueId;
        QString label;
        // The press gives only the call's id, so its queue and label are looked up on the board. A
        // caller who has left it meanwhile is still asked for, with both empty.
        if (m_live && m_live->queues() && m_live->queues()->read()) {
            for (const QueueWords::Waiting &pair : QueueWords::waitingOldestFirst(m_live->queues()->read()->queues)) {
                if (pair.caller.call == id) {
                    queueId = pair.queue.id;
                    label = QueueWords::callerLabel(pair.caller.caller);
                    break;
                }
            }
        }
        co_await coordinator->takeQueueCaller(std::move(queueId), id, std::move(label));
        // Has the queues read again at once, so the board catches up with the take.
        if (live)
            live->refreshNow({TenantResource::queues});
    }
    if (self)
        setTaking(std::nullopt);
}

void TeamScreenState::placeCall(const QString &number, CallParty party)
{
    if (!m_coordinator)
        return;
    // The lookup may be unset or know no name. A name it does give replaces the party passed in.
    if (const auto &name = m_coordinator->deviceName()) {
        if (const std::optional<QString> known = name(number))
            party = CallParty::forNumber(number, known);
    }
    detach(m_coordinator->placeCall(number, std::move(party)));
}

void TeamScreenState::pickUp(const QString &slot)
{
    if (!m_live || !m_live->parked())
        return;
    const std::optional<ParkedCall> call = m_live->parked()->callInSlot(slot.toLongLong());
    if (!call)
        return;
    // Dials the number that goes with the slot, while the party shown is the caller who is parked
    // there.
    placeCall(call->number, ParkedCall::Caller::party(call->caller.name, call->caller.number));
}

void TeamScreenState::callPerson(const QString &personId)
{
    const TeamStore *team = m_live ? m_live->team() : nullptr;
    if (!team || !team->people())
        return;
    for (const DirectoryEntry &person : *team->people()) {
        // Someone without a number cannot be called, so such an entry is passed over.
        if (person.id == personId && person.number) {
            placeCall(*person.number, CallParty{person.display_name, QStringLiteral("Ext ") + *person.number, {}});
            return;
        }
    }
}

void TeamScreenState::listen(const QString &callId, int choice)
{
    const TeamStore *team = m_live ? m_live->team() : nullptr;
    if (!m_coordinator || !team || !team->calls() || !team->calls()->calls)
        return;
    for (const ActiveCalls::Call &call : *team->calls()->calls) {
        if (call.id != callId)
            continue;
        const QList<TeamScreenWords::ListenChoice> choices = TeamScreenWords::listenChoices(call);
        // The choice is a place in the list worked out afresh from the call as it is now. That
        // list may be shorter than when the menu opened, hence the check.
        if (choice < 0 || choice >= choices.size())
            return;
        const TeamScreenWords::ListenChoice &chosen = choices.at(choice);
        detach(m_coordinator->listen(call.id, chosen.leg, chosen.name, chosen.mode));
        return;
    }
}

void TeamScreenState::askHangUp(const QString &callId)
{
    const TeamStore *team = m_live ? m_live->team() : nullptr;
    if (!team || !team->calls() || !team->calls()->calls)
        return;
    for (const ActiveCalls::Call &call : *team->calls()->calls) {
        if (call.id == callId) {
            // The call is copied, so the question keeps its text even if the call leaves the
            // store. m_hangingUp drives the question; m_presented outlives cancelHangUp(), so a
            // confirm that arrives after the question has closed still finds its call.
            m_hangingUp = call;
            m_presented = call;
            Q_EMIT hangingUpChanged();
            return;
        }
    }
}

void TeamScreenState::confirmHangUp(const QString &callId)
{
    // The id has to be that of the call last asked about. Taking the call out below means a second
    // confirm finds nothing and sends no second request.
    if (!m_presented || m_presented->id != callId)
        return;
    ActiveCalls::Call call = *std::exchange(m_presented, std::nullopt);
    cancelHangUp();
    detach(hangUp(std::move(call)));
}

void TeamScreenState::cancelHangUp()
{
    if (!m_hangingUp)
        return;
    m_hangingUp.reset();
    Q_EMIT hangingUpChanged();
}

// Copies what it needs into weak pointers and touches no member after the wait, so the request,
// its toast and the refresh do not depend on the screen.
QCoro::Task<> TeamScreenState::hangUp(ActiveCalls::Call call)
{
    const QPointer<QuorvelSession> session = m_session;
    const QPointer<MacTenantLive> live = m_live;
    const QPointer<MacToasts> toasts = m_toasts;
    // Stands unless the answer or an APIError puts its own text in place; a missing session ends
    // with this one.
    QString message = QStringLiteral("Couldn’t hang up the call.");
    bool isError = true;
    try {
        if (!session)
            throw CancelledError();
        const HangupAnswer answer = co_await session->tenantRequest<HangupAnswer>(
            QStringLiteral("active-calls/") + pathSegment(call.id) + QStringLiteral("/hangup"), QStringLiteral("POST"));
        const TeamScreenWords::Toast toast = TeamScreenWords::hangUpToast(answer.outcome);
        message = toast.text;
        isError = toast.error;
    } catch (const APIError &error) {
        message = error.shortMessage();
    } catch (...) {
    }
    if (toasts)
        toasts->show(message, isError, MacToasts::UndoAction());
    // Done after a failure too, since the call may have ended by itself in the meantime.
    if (live)
        live->refreshNow({TenantResource::calls});
}

} // namespace ostrane
