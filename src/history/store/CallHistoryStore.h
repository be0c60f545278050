#pragma once

#include "history/query/CallQuery.h"
#include "history/records/CallCounts.h"
#include "history/records/CallOptions.h"
#include "history/records/CallRecord.h"
#include "history/store/PlaceGroup.h"
#include "history/waiting/WaitingCaller.h"
#include "history/waiting/WaitingCallerFold.h"

#include <QObject>
#include <QSet>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

class QuorvelSession;

/// Everything the Calls screen knows of the account's call history: the history options, the
/// filter (`query`), the loaded calls with their paging, the counts of the tabs, the routing
/// places of the "Went through" filter, the loading and error state and the callers marked
/// handled. Owned by one Calls screen and dropped with it; it holds no session, every
/// operation is given one. Main thread.
///
/// Loads never cancel each other: a page load writes only while `query` still equals the
/// query it started with, and of overlapping count loads only the newest one writes.
class CallHistoryStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Calls screen")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    /// The user text of the last failed page load; empty when none.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY errorChanged)
    Q_PROPERTY(qint64 total READ total NOTIFY totalChanged)
    Q_PROPERTY(bool screeningEnabled READ screeningEnabled NOTIFY screeningEnabledChanged)
    Q_PROPERTY(int callCount READ callCount NOTIFY callsChanged)

public:
    explicit CallHistoryStore(QObject *parent = nullptr);
    ~CallHistoryStore() override;

    static constexpr int pageSize = 50;

    // ---- state; setters notify only on a real change unless they say otherwise -------------

    const std::optional<CallOptions> &options() const { return m_options; }
    /// Always notifies.
    void setOptions(std::optional<CallOptions> options);
    const CallQuery &query() const { return m_query; }
    void setQuery(CallQuery query);
    const QList<CallRecord> &calls() const { return m_calls; }
    int callCount() const { return int(m_calls.size()); }
    /// Always notifies.
    void setCalls(QList<CallRecord> calls);
    /// What the last change of `calls` did, for a reader that followed every change: it put
    /// `callsOnTop()` calls in before the ones listed, kept the first `callsKept()` of those
    /// after them in their order (all of them after a page or a merge, none after setCalls()),
    /// replaced the records at `callsReplaced()` among them (positions now, rising; each with
    /// the record it replaced in `callsReplacedBefore()`), and added the rest after them.
    qsizetype callsOnTop() const { return m_callsOnTop; }
    qsizetype callsKept() const { return m_callsKept; }
    const QList<qsizetype> &callsReplaced() const { return m_callsReplaced; }
    const QList<CallRecord> &callsReplacedBefore() const { return m_callsReplacedBefore; }
    /// Adds the calls of a further page after the loaded ones, each call once (a call already
    /// listed stays where it is), its repeated texts shared with the loaded calls'. Notifies
    /// (callsAboutToChange first) when it added any.
    void appendCalls(QList<CallRecord> calls);
    /// Merges a fresh first page into the list: its calls not listed go on top (in the page's
    /// order, each once), listed ones that differ are replaced where they stand. Notifies
    /// (callsAboutToChange first) only when anything changed.
    void mergeFirstPage(QList<CallRecord> page);
    const std::optional<CallCounts> &counts() const { return m_counts; }
    /// Always notifies.
    void setCounts(std::optional<CallCounts> counts);
    bool screeningEnabled() const { return m_screeningEnabled; }
    void setScreeningEnabled(bool enabled);
    std::optional<qint64> mineCount() const { return m_mineCount; }
    void setMineCount(std::optional<qint64> count);
    const QList<PlaceGroup> &places() const { return m_places; }
    /// Always notifies.
    void setPlaces(QList<PlaceGroup> places);
    qint64 page() const { return m_page; }
    void setPage(qint64 page);
    qint64 pages() const { return m_pages; }
    void setPages(qint64 pages);
    qint64 total() const { return m_total; }
    void setTotal(qint64 total);
    bool loading() const { return m_loading; }
    void setLoading(bool loading);
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool failed() const { return m_error.has_value(); }
    void setError(std::optional<QString> error);
    const HandledTable &handled() const { return m_handled; }
    void setHandled(HandledTable handled);

    /// While true, the set-up is still to load the first page, so a change of the query needs
    /// no load of its own: the set-up's load will be for the query as it then stands.
    bool setupLoadsFirstPage() const { return m_setupLoadsFirstPage; }

    // ---- derived -----------------------------------------------------------------------------

    /// The account's time zone; this computer's when the options name none it knows.
    QTimeZone zone() const;
    /// The first `limit` callers still waiting for a call back (all when negative), the most
    /// recent first. Kept as calls come and go: reading costs what is read.
    QList<WaitingCaller> waitingCallers(qsizetype limit = -1) const;
    /// How many callers wait for a call back.
    qsizetype waitingCount() const { return m_waiting.count(); }

    // ---- loading -----------------------------------------------------------------------------

    /// The screen's set-up: options (until loaded), screening (owners and admins), the "My calls"
    /// default, the handled callers, the first page and the routing places, one after the
    /// other. Never fails.
    QCoro::Task<> loadSetup(QuorvelSession *session);
    /// The first page afresh (reset, always runs) or the page after the last one loaded (not
    /// while loading, not past the last page). Failures end in `error`.
    QCoro::Task<> loadPage(QuorvelSession *session, bool reset);
    /// Merges a fresh first page into the list: new calls on top, changed ones replaced in
    /// place. A reset load instead when the list is empty or failed. Failures show nothing.
    QCoro::Task<> refresh(QuorvelSession *session);
    /// The counts of the tabs for everybody and for the user's own calls under the current
    /// filters. Only the newest of overlapping loads writes. Failures leave none.
    QCoro::Task<> loadCounts(QuorvelSession *session);
    /// The routing places, read while none are known (business accounts with the hosted phone
    /// service). Failures leave a list out.
    QCoro::Task<> loadPlaces(QuorvelSession *session);

    // ---- handled marks -------------------------------------------------------------------------

    /// Marks a waiting caller handled through its newest call and notes the mark in `handled`.
    /// Nothing for no calls or a newest call without id. Throws the request's failure.
    QCoro::Task<> markHandled(QList<RecentCall> calls, QuorvelSession *session);
    /// Takes the mark of the newest call away again, then reloads `handled` whole.
    QCoro::Task<> unmarkHandled(QList<RecentCall> calls, QuorvelSession *session);

Q_SIGNALS:
    void optionsChanged();
    void queryChanged();
    void callsChanged();
    /// The calls are about to change in place (appendCalls(), mergeFirstPage()): a reader that
    /// shares the list and can do without it as it was lets go of its share now, so the list
    /// changes in place rather than being copied whole.
    void callsAboutToChange();
    void countsChanged();
    void screeningEnabledChanged();
    void mineCountChanged();
    void placesChanged();
    void pageChanged();
    void pagesChanged();
    void totalChanged();
    void loadingChanged();
    void errorChanged();
    void handledChanged();

private:
    /// The page request of `query` for page `page`; the decoded page, or what it threw.
    static QCoro::Task<struct CallPage> requestPage(QuorvelSession *session, CallQuery query, qint64 page);
    static QCoro::Task<std::optional<CallCounts>> requestCounts(QuorvelSession *session, CallQuery query);
    /// The calls with their repeated texts shared through m_texts.
    QList<CallRecord> sharingTexts(QList<CallRecord> calls);
    /// The call at `position` of m_calls as the waiting callers read it.
    WaitingCallerFold::Call foldedCall(qsizetype position) const;

    std::optional<CallOptions> m_options;
    CallQuery m_query;
    QList<CallRecord> m_calls;
    qsizetype m_callsOnTop = 0;
    qsizetype m_callsKept = 0;
    QList<qsizetype> m_callsReplaced;
    QList<CallRecord> m_callsReplacedBefore;
    std::optional<CallCounts> m_counts;
    bool m_screeningEnabled = false;
    std::optional<qint64> m_mineCount;
    QList<PlaceGroup> m_places;
    qint64 m_page = 0;
    qint64 m_pages = 1;
    qint64 m_total = 0;
    bool m_loading = false;
    std::optional<QString> m_error;
    HandledTable m_handled;
    /// The texts the loaded calls repeat; begun afresh with each first page.
    TextPool m_texts;
    /// The ids of m_calls.
    QSet<QString> m_listedIds;
    /// The callers of m_calls waiting for a call back; a call's order is its position plus
    /// m_firstOrder (calls merged on top lower it, so the others keep theirs).
    WaitingCallerFold m_waiting;
    qint64 m_firstOrder = 0;
    bool m_setupLoadsFirstPage = false;
    /// Bumped by every count load: only the newest one writes its answer.
    quint64 m_countsGeneration = 0;
};

} // namespace ostrane
