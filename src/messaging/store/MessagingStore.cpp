/*
 * Holds the messaging state of one session, signals its changes and decides when to refresh it.
 * start() clears the old state, brings back kept replies and begins a loop in which each finished
 * refresh schedules the next; hints ask for extra refreshes in between. Late results are
 * recognised by two tokens, `m_pollRun` for the loop and `m_generation` for the session's state.
 * The store of kept replies has to be set before start(), and unsent texts kept before reset(),
 * which drops the session.
 */
#include "messaging/store/MessagingStore.h"

#include "calling/telemetry/CallClock.h"
#include "calling/timing/MainScheduler.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"
#include "foundation/dates/QuorvelDate.h"
#include "foundation/session/QuorvelSession.h"
#include "messaging/store/MessagingPath.h"

#include <algorithm>

namespace ostrane {

namespace {

/// Whether an inbound time names a later instant than the one seen before (none seen: yes).
/// Times are compared as instants, so another notation of the same moment is no new text; a
/// time that cannot be read is reported only when nothing was seen for the thread.
bool isLaterInbound(const QString &inbound, const std::optional<QString> &seen)
{
    if (!seen)
        return true;
    const std::optional<QDateTime> now = QuorvelDate::parse(inbound);
    const std::optional<QDateTime> before = QuorvelDate::parse(*seen);
    if (!now)
        return false;
    // An unreadable earlier time gives way to a readable new one. An equal instant is not later:
    // 12:00+02:00 after 10:00Z reports nothing.
    return !before || *now > *before;
}

} // namespace

// An empty `scheduler` or `clock` is replaced by a default, so later code calls both without
// checking. Nothing is polled yet, even when `active` is true.
MessagingStore::MessagingStore(bool active, std::shared_ptr<SyncScheduler> scheduler, MonotonicClock clock,
                               QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler ? std::move(scheduler) : std::make_shared<MainScheduler>())
    , m_clock(clock ? std::move(clock) : MonotonicClock([] { return CallClock::now(); }))
    , m_active(active)
    , m_zone(QTimeZone::systemTimeZone())
{
    // A reply brought back from the last run goes from the disk once it is sent.
    connect(&m_drafts, &ReplyDrafts::restoredSent, this, [this] {
        if (const auto owner = KeptOwner::of(m_session); owner && m_kept)
            m_kept->keep(*owner, m_drafts.restored());
    });
}

MessagingStore::~MessagingStore()
{
    stopPolling();
    if (m_hintTimer)
        m_hintTimer->invalidate();
}

// ---- setters ---------------------------------------------------------------------------------

void MessagingStore::setNumbers(QList<MessagingNumber> numbers)
{
    // This setter and those below emit only on a real change, so a refresh that brings equal data
    // causes no signal.
    if (assignIfChanged(m_numbers, std::move(numbers)))
        Q_EMIT numbersChanged();
}

void MessagingStore::setUnread(qint64 unread)
{
    if (assignIfChanged(m_unread, unread))
        Q_EMIT unreadChanged();
}

void MessagingStore::setThreads(QList<ThreadSummary> threads)
{
    if (assignIfChanged(m_threads, std::move(threads)))
        Q_EMIT threadsChanged();
}

void MessagingStore::setCounts(std::optional<ThreadCounts> counts)
{
    if (assignIfChanged(m_counts, counts))
        Q_EMIT countsChanged();
}

void MessagingStore::setAssignees(QList<MessagingPerson> assignees)
{
    if (assignIfChanged(m_assignees, std::move(assignees)))
        Q_EMIT assigneesChanged();
}

void MessagingStore::setThread(std::optional<MessageThread> thread)
{
    if (assignIfChanged(m_thread, std::move(thread)))
        Q_EMIT threadChanged();
}

void MessagingStore::setOlder(QList<Message> older)
{
    if (assignIfChanged(m_older, std::move(older)))
        Q_EMIT olderChanged();
}

void MessagingStore::setLoading(bool loading)
{
    if (assignIfChanged(m_loading, loading))
        Q_EMIT loadingChanged();
}

void MessagingStore::setLoadingThread(bool loading)
{
    if (assignIfChanged(m_loadingThread, loading))
        Q_EMIT loadingThreadChanged();
}

void MessagingStore::setError(std::optional<QString> error)
{
    if (assignIfChanged(m_error, std::move(error)))
        Q_EMIT errorChanged();
}

void MessagingStore::setThreadError(std::optional<QString> error)
{
    if (assignIfChanged(m_threadError, std::move(error)))
        Q_EMIT threadErrorChanged();
}

void MessagingStore::setSending(bool sending)
{
    if (assignIfChanged(m_sending, sending))
        Q_EMIT sendingChanged();
}

void MessagingStore::setThreadID(std::optional<QString> id)
{
    if (assignIfChanged(m_threadID, std::move(id)))
        Q_EMIT threadIDChanged();
}

void MessagingStore::setZone(const QTimeZone &zone)
{
    if (assignIfChanged(m_zone, zone))
        Q_EMIT zoneChanged();
}

void MessagingStore::setView(MessagingView view)
{
    if (assignIfChanged(m_view, view))
        Q_EMIT viewChanged();
}

void MessagingStore::setNumberID(std::optional<QString> numberID)
{
    if (assignIfChanged(m_numberID, std::move(numberID)))
        Q_EMIT numberIDChanged();
}

void MessagingStore::setSearch(const QString &search)
{
    if (assignIfChanged(m_search, search))
        Q_EMIT searchChanged();
}

void MessagingStore::setShowing(bool showing)
{
    // Taken before the assignment below overwrites `m_showing`. Coming on screen starts the loop
    // anew, which refreshes at once and does not wait out a pause chosen while hidden.
    const bool turnedOn = showing && !m_showing;
    if (assignIfChanged(m_showing, showing))
        Q_EMIT showingChanged();
    if (turnedOn && m_active && m_pollingEnabled)
        startPolling();
}

void MessagingStore::setVisibleThreadID(std::optional<QString> id)
{
    if (assignIfChanged(m_visibleThreadID, std::move(id)))
        Q_EMIT visibleThreadIDChanged();
}

void MessagingStore::setActive(bool active)
{
    if (!assignIfChanged(m_active, active))
        return;
    Q_EMIT activeChanged();
    if (m_active && m_pollingEnabled)
        startPolling();
    else
        stopPolling();
}

void MessagingStore::setInFront(bool inFront)
{
    if (!assignIfChanged(m_inFront, inFront))
        return;
    Q_EMIT inFrontChanged();
    // A thread that stayed on screen while the application was behind others is read now.
    if (m_inFront)
        detach(markRead());
}

// ---- derived values ----------------------------------------------------------------------------

std::optional<QString> MessagingStore::effectiveSearch() const
{
    // The length is checked after trimming: "  ab " leaves two characters and gives no search,
    // while "abc" is searched.
    const QString trimmed = m_search.trimmed();
    if (trimmed.size() < 3)
        return std::nullopt;
    return trimmed;
}

std::optional<QString> MessagingStore::messagingPath(const QString &subPath) const
{
    return ostrane::messagingPath(m_session, subPath);
}

// The visible id, the selected id and the loaded summary must all agree, so a selected thread
// whose data has not arrived does not count, nor does old data still held after another thread was
// selected.
bool MessagingStore::isOnScreen(const QString &threadId) const
{
    return m_active && m_inFront && m_showing && m_visibleThreadID == threadId && m_threadID == threadId && m_thread
        && m_thread->summary.id == threadId;
}

std::optional<QString> MessagingStore::myUserID() const
{
    if (!m_session)
        return std::nullopt;
    const auto &user = m_session->user();
    if (!user)
        return std::nullopt;
    return user->user_id;
}

QList<MessagingNumber> MessagingStore::textingNumbers() const
{
    QList<MessagingNumber> texting;
    for (const MessagingNumber &number : m_numbers) {
        if (number.canSend())
            texting.append(number);
    }
    return texting;
}

bool MessagingStore::canLoadOlder() const
{
    if (m_hasOlder)
        return *m_hasOlder;
    return m_thread && m_thread->next_cursor.has_value();
}

QList<Message> MessagingStore::loadedMessages() const
{
    QList<Message> texts = m_thread ? m_thread->messages : QList<Message>();
    texts.append(m_older);
    return texts;
}

MessagingStore::ListInputs MessagingStore::listInputs() const
{
    return {m_view, m_numberID, effectiveSearch()};
}

// ---- lifecycle -------------------------------------------------------------------------------

void MessagingStore::start(QuorvelSession *session)
{
    // Comes first because reset() nulls the session and clears the drafts; run later, it would
    // undo the steps below.
    reset();
    m_session = session;
    m_savedReplies.setSession(session);
    if (const auto owner = KeptOwner::of(m_session); owner && m_kept)
        m_drafts.restore(m_kept->read(*owner));
    m_pollingEnabled = true;
    if (m_active)
        startPolling();
}

void MessagingStore::setKeptReplies(std::shared_ptr<const KeptReplies> kept)
{
    m_kept = std::move(kept);
}

int MessagingStore::keepUnsent()
{
    // The owner comes from the current session, so this has to run before reset(). An empty set is
    // passed on as well, so replies that are no longer unsent do not stay kept. Without an owner
    // or a store nothing is written and the result is 0.
    const auto owner = KeptOwner::of(m_session);
    if (!owner || !m_kept)
        return 0;
    const QHash<QString, ReplyDraft> unsent = m_drafts.unsent();
    m_kept->keep(*owner, unsent);
    return int(unsent.size());
}

void MessagingStore::setKeptNewTexts(std::shared_ptr<const KeptRecords<KeptNewText>> kept)
{
    m_keptNewTexts = std::move(kept);
}

int MessagingStore::keepNewTextsOut()
{
    const auto owner = KeptOwner::of(m_session);
    if (!owner || !m_keptNewTexts)
        return 0;
    // A kept text offered again and sent anew is kept once, as sent this time.
    return m_keptNewTexts->keepBeside(*owner, m_newTextsOut, [](const KeptNewText &kept, const KeptNewText &out) {
        return kept.draft_id == out.draft_id;
    });
}

std::optional<KeptNewText> MessagingStore::keptNewText() const
{
    const auto owner = KeptOwner::of(m_session);
    if (!owner || !m_keptNewTexts)
        return std::nullopt;
    for (const KeptNewText &text : m_keptNewTexts->read(*owner)) {
        // A text already out again in this run is passed over, so it is not offered a second time;
        // the first one left is returned.
        if (std::none_of(m_newTextsOut.cbegin(), m_newTextsOut.cend(),
                         [&text](const KeptNewText &out) { return out.draft_id == text.draft_id; }))
            return text;
    }
    return std::nullopt;
}

void MessagingStore::forgetKeptNewText(const QString &draftId)
{
    const auto owner = KeptOwner::of(m_session);
    if (!owner || !m_keptNewTexts)
        return;
    m_keptNewTexts->forget(*owner, [&draftId](const KeptNewText &text) { return text.draft_id == draftId; });
}

// Clears what belongs to the session. The kept stores survive, as do the chosen view and the
// active, showing and in-front flags, so start() can use them right after.
void MessagingStore::reset()
{
    stopPolling();
    m_pollingEnabled = false;
    // Marks work begun before the reset as stale. Changed before the setters below emit, so their
    // handlers already find the new generation.
    m_generation = QUuid::createUuid();
    m_reading.clear();
    m_markedUpTo.reset();
    m_session = nullptr;
    setNumbers({});
    setNumberID(std::nullopt);
    setUnread(0);
    setAssignees({});
    m_drafts.clear();
    m_zoneRead = false;
    setZone(QTimeZone::systemTimeZone());
    setError(std::nullopt);
    setThreadError(std::nullopt);
    setLoading(false);
    setLoadingThread(false);
    setSending(false);
    setVisibleThreadID(std::nullopt);
    setThreads({});
    setThread(std::nullopt);
    setOlder({});
    m_olderCursor.reset();
    m_hasOlder.reset();
    setThreadID(std::nullopt);
    setCounts(std::nullopt);
    m_seenInbound.clear();
    m_primed = false;
    setSearch(QString());
    m_savedReplies.reset();
    if (m_hintTimer)
        m_hintTimer->invalidate();
    m_hintTimer.reset();
    // Left set, the flag would make hintRefresh() drop later hints, because the timer that clears
    // it is gone.
    m_hintPending = false;
    m_lastHinted.reset();
}

// ---- polling and hints -----------------------------------------------------------------------

void MessagingStore::stopPolling()
{
    // Outdates what invalidating the timer cannot reach: a refresh still running, whose completion
    // would schedule the next pass.
    ++m_pollRun;
    m_polling = false;
    if (m_pollTimer)
        m_pollTimer->invalidate();
    m_pollTimer.reset();
}

void MessagingStore::startPolling()
{
    // Stopping first raises the run number, so a call during a running loop replaces that loop and
    // does not add a second one.
    stopPolling();
    if (!m_pollingEnabled || !m_active)
        return;
    m_polling = true;
    pollPass(m_pollRun);
}

// One turn of the loop. The pause counts from the end of the refresh, so a slow refresh delays the
// next turn and the turns of one run do not overlap.
void MessagingStore::pollPass(quint64 run)
{
    QCoro::connect(refresh(), this, [this, run] {
        if (run != m_pollRun)
            return; // the loop was stopped or replaced while the refresh ran
        // The pause is chosen now, so leaving the screen during a short pause changes only the next.
        const double pause = m_showing ? kShowingPollSeconds : kHiddenPollSeconds;
        m_pollTimer = m_scheduler->after(pause, [self = QPointer(this), run] {
            if (self && run == self->m_pollRun)
                self->pollPass(run);
        });
    });
}

// Spaces out refreshes asked for by hints: the first runs at once, later ones keep
// `kHintSpacingSeconds` between their starts, and hints that come while one is waiting are folded
// into it.
void MessagingStore::hintRefresh()
{
    if (!m_active || !m_session || m_hintPending)
        return;
    const double now = m_clock();
    // With a spacing of, say, 5 and the last hinted refresh 2 seconds ago, the delay is 3; after 7
    // seconds it is max(0, -2) = 0 and the refresh runs now.
    const double delay = m_lastHinted ? std::max(0.0, kHintSpacingSeconds - (now - *m_lastHinted)) : 0.0;
    const QUuid generation = m_generation;
    auto run = [self = QPointer(this), generation] {
        if (!self || generation != self->m_generation)
            return;
        self->m_hintPending = false;
        self->m_hintTimer.reset();
        self->m_lastHinted = self->m_clock();
        detach(self->refresh());
    };
    if (delay <= 0) {
        run();
        return;
    }
    m_hintPending = true;
    m_hintTimer = m_scheduler->after(delay, std::move(run));
}

// ---- new inbound texts -------------------------------------------------------------------------

void MessagingStore::primeSeen(const QList<ThreadSummary> &summaries)
{
    // Set even for an empty page, so an account without unread texts still has its baseline and
    // the first one to arrive is announced.
    m_primed = true;
    for (const ThreadSummary &summary : summaries) {
        // Threads missing from the page keep their stored time, so one that is read and later
        // marked unread with the same time is not announced again.
        if (summary.last_inbound_at)
            m_seenInbound.insert(summary.id, *summary.last_inbound_at);
    }
}

// Announces first and records after; the other way round, each time would equal the one seen and
// nothing would be new. The first page after a reset is only recorded, so texts that were already
// waiting are not announced.
void MessagingStore::announceNewTexts(const QList<ThreadSummary> &unreadPage)
{
    if (m_primed) {
        const QUuid generation = m_generation;
        for (const ThreadSummary &summary : unreadPage) {
            if (!summary.last_inbound_at)
                continue;
            const auto seen = m_seenInbound.constFind(summary.id);
            const std::optional<QString> before =
                seen == m_seenInbound.constEnd() ? std::nullopt : std::optional<QString>(*seen);
            if (isLaterInbound(*summary.last_inbound_at, before) && m_onNewText) {
                m_onNewText(summary);
                // Returning also skips primeSeen(), which would mark the fresh state as primed
                // with the former session's threads.
                if (generation != m_generation)
                    return; // the handler reset the store
            }
        }
    }
    primeSeen(unreadPage);
}

// Lets work that took `generation` before a wait tell whether its result still applies: no reset
// came meanwhile and the store is active.
bool MessagingStore::refreshCurrent(const QUuid &generation) const
{
    return generation == m_generation && m_active;
}

} // namespace ostrane
