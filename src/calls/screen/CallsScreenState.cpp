/*
 * Holds the state behind the Calls screen: the store of calls, the list and waiting-caller models
 * fed from it, the search text, the selected call and the open transcript page. Tabs, the search
 * and the shell's requests don't load calls themselves; they set the store's query, and its
 * queryChanged signal leads back here to load the first page. Further pages load when the last
 * listed call is on screen. Loading needs a session, and start() has to run once before queries
 * and requests take effect.
 */
#include "calls/screen/CallsScreenState.h"

#include "calls/screen/CallsTab.h"
#include "coordinator/CallBack.h"
#include "coordinator/MacCallCoordinator.h"
#include "foundation/core/BundleInfo.h"
#include "foundation/core/Detach.h"
#include "foundation/session/QuorvelSession.h"
#include "shell/state/MacShell.h"
#include "ui/toasts/MacToasts.h"

#include <QCoroTask>

namespace ostrane {

CallsScreenState::CallsScreenState(QObject *parent)
    : QObject(parent)
    , m_store(new CallHistoryStore(this))
    , m_calls(new CallListModel(this))
    , m_waiting(new WaitingCallersModel(this))
{
    m_calls->setStore(m_store);
    m_waiting->setStore(m_store);
    m_searchPause.setSingleShot(true);
    m_searchPause.setInterval(searchPauseMs);
    connect(&m_searchPause, &QTimer::timeout, this, &CallsScreenState::applySearch);

    connect(m_store, &CallHistoryStore::queryChanged, this, &CallsScreenState::queryChanged);
    connect(m_store, &CallHistoryStore::optionsChanged, this, &CallsScreenState::zoneChanged);
    for (auto signal : {&CallHistoryStore::countsChanged, &CallHistoryStore::screeningEnabledChanged,
                        &CallHistoryStore::optionsChanged, &CallHistoryStore::mineCountChanged})
        connect(m_store, signal, this, &CallsScreenState::tabsChanged);
    for (auto signal :
         {&CallHistoryStore::callsChanged, &CallHistoryStore::totalChanged, &CallHistoryStore::handledChanged})
        connect(m_store, signal, this, &CallsScreenState::summaryLineChanged);
    for (auto signal :
         {&CallHistoryStore::callsChanged, &CallHistoryStore::loadingChanged, &CallHistoryStore::errorChanged})
        connect(m_store, signal, this, &CallsScreenState::listStateChanged);
    // A failed page is asked again from the list, when its end shows anew, not at once.
    connect(m_store, &CallHistoryStore::loadingChanged, this, [this] {
        // The signal comes at the start and the end of a load, so this waits for the end. The last
        // row may still be on screen after a short page, with no new row appearing to ask for
        // more; asking here continues until the list's end is out of view or the store has no page
        // left.
        if (!m_store->loading() && !m_store->error())
            loadMoreIfLastShown();
    });
}

CallsScreenState::~CallsScreenState() = default;

void CallsScreenState::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    // The handle is overwritten below, so the old connection must go first. Otherwise the former
    // session's user changes would still refresh the tabs.
    disconnect(m_userConnection);
    m_session = session;
    m_calls->setSession(session);
    m_waiting->setSession(session);
    if (session)
        m_userConnection = connect(session, &QuorvelSession::userChanged, this, &CallsScreenState::tabsChanged);
    Q_EMIT sessionChanged();
    Q_EMIT tabsChanged();
}

void CallsScreenState::setShell(MacShell *shell)
{
    if (m_shell == shell)
        return;
    disconnect(m_requestConnection);
    disconnect(m_showsConnection);
    m_shell = shell;
    if (shell) {
        // A request that arrives before start() is not lost: start() reads the shell's current
        // request itself.
        m_requestConnection = connect(shell, &MacShell::callsRequestChanged, this, [this] {
            if (m_started)
                applyCallsRequest();
        });
        // Coming back to the calls brings the first page up to date; leaving does nothing.
        m_showsConnection = connect(shell, &MacShell::showsCallHistoryChanged, this, [this] {
            if (m_started && m_shell && m_shell->showsCallHistory() && m_session)
                detach(m_store->refresh(m_session));
        });
    }
    Q_EMIT shellChanged();
}

void CallsScreenState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (m_coordinator == coordinator)
        return;
    m_coordinator = coordinator;
    Q_EMIT coordinatorChanged();
}

void CallsScreenState::setToasts(MacToasts *toasts)
{
    if (m_toasts == toasts)
        return;
    m_toasts = toasts;
    m_waiting->setToasts(toasts);
    Q_EMIT toastsChanged();
}

void CallsScreenState::setDevice(DeviceContacts *device)
{
    if (m_device == device)
        return;
    disconnect(m_namesConnection);
    m_device = device;
    // Reads m_device when it runs, so a cleared device gives an empty set of names. It is also
    // called directly below, because the signal only tells of later changes and the rows need the
    // present names at once.
    const auto names = [this] { m_calls->setDeviceNames(m_device ? m_device->names() : QHash<QString, QString>()); };
    if (device)
        m_namesConnection = connect(device, &DeviceContacts::namesChanged, this, names);
    names();
    Q_EMIT deviceChanged();
}

void CallsScreenState::setContacts(ContactsStore *contacts)
{
    if (m_contacts == contacts)
        return;
    disconnect(m_versionConnection);
    m_contacts = contacts;
    // Saved names changed: the listed calls are read again with them.
    if (contacts)
        m_versionConnection = connect(contacts, &ContactsStore::versionChanged, this, [this] {
            if (m_started)
                loadFirstPage();
        });
    Q_EMIT contactsChanged();
}

void CallsScreenState::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    // Each change restarts the single-shot timer, so the query follows only once typing has paused
    // for searchPauseMs, while the search text itself changes immediately.
    m_searchPause.start();
    Q_EMIT searchChanged();
}

void CallsScreenState::applySearch()
{
    // Compares with what the store already has: typing a letter and deleting it again within the
    // pause sets no query and loads nothing.
    if (m_store->query().search == m_search)
        return;
    CallQuery query = m_store->query();
    query.search = m_search;
    m_store->setQuery(std::move(query));
}

void CallsScreenState::start()
{
    // Without a session this returns before m_started is set, so a later call can still start the
    // screen. Once started, further calls do nothing.
    if (m_started || !m_session)
        return;
    m_started = true;
    // The set-up marks itself as the one to load the first page before anything else runs,
    // so a calls request applied now changes the query without a load of its own.
    detach(m_store->loadSetup(m_session));
    applyCallsRequest();
}

void CallsScreenState::applyCallsRequest()
{
    if (!m_shell)
        return;
    const auto &requested = m_shell->callsRequest();
    if (!requested)
        return;
    // Taken as a copy, because the signals sent below may run code that changes the shell's
    // request while it is still being used.
    const MacShell::CallsRequest request = *requested;
    // Both start() and the shell's signal lead here; the token keeps one request from being
    // applied twice and undoing what the user chose since.
    if (request.token == m_appliedRequest)
        return;
    m_appliedRequest = request.token;
    closeTranscript();
    clearSelection();
    m_search = request.search;
    m_searchPause.stop();
    Q_EMIT searchChanged();
    // Built from scratch rather than from the current query, so a tab or filter chosen earlier
    // doesn't narrow the requested search.
    CallQuery query;
    query.search = request.search;
    m_store->setQuery(std::move(query));
}

void CallsScreenState::queryChanged()
{
    Q_EMIT tabsChanged();
    Q_EMIT listStateChanged();
    // The set-up loads the first page for whatever the query is once it gets there.
    if (m_started && !m_store->setupLoadsFirstPage())
        loadFirstPage();
}

void CallsScreenState::loadFirstPage()
{
    // True asks for the first page; loadMoreIfLastShown() passes false for the next one.
    if (m_session)
        detach(m_store->loadPage(m_session, true));
}

bool CallsScreenState::business() const
{
    const QuorvelUser *user = signedInUser(m_session);
    return user && user->tenant.kind == AccountKind::business;
}

QStringList CallsScreenState::tabs() const
{
    const CallQuery &query = m_store->query();
    const auto &user = m_session ? m_session->user() : std::nullopt;
    // Needs a business account, the hosted_pbx service and call transcription switched on; a
    // setting that is absent counts as off.
    const bool transcription = user && user->tenant.kind == AccountKind::business
        && user->hasService(QuorvelUser::Service::hosted_pbx) && user->tenant.call_transcription.value_or(false);
    const auto &counts = m_store->counts();
    const auto &options = m_store->options();
    QStringList keys;
    // The order of the cases is the order of the tabs. Transcribed and screened also appear while
    // they are the current view, so the selected tab doesn't vanish when its other conditions
    // fail. With screening off, a count of 3 screened calls still shows that tab.
    for (const CallView view : allCases<CallView>()) {
        bool shown = false;
        switch (view) {
        case CallView::all:
        case CallView::missed:
        case CallView::voicemail:
        case CallView::recorded:
            shown = true;
            break;
        case CallView::transcribed:
            shown = transcription || query.view == CallView::transcribed;
            break;
        case CallView::callbacks:
            shown = false;
            break;
        case CallView::screened:
            shown = m_store->screeningEnabled() || (counts && counts->screened.value_or(0) > 0)
                || query.view == CallView::screened;
            break;
        }
        if (!shown)
            continue;
        keys << CallsTab::of(view).key();
        // The tab for the user's own calls comes right after the one for all calls, and needs a
        // business account whose options list at least one own extension.
        if (view == CallView::all && business() && options && options->own_extensions
            && !options->own_extensions->isEmpty())
            keys << CallsTab::mine().key();
    }
    return keys;
}

QString CallsScreenState::selectedTab() const
{
    return CallsTab::selected(m_store->query()).key();
}

QString CallsScreenState::tabTitle(const QString &key) const
{
    const auto tab = CallsTab::fromKey(key);
    return tab ? tab->title() : QString();
}

QString CallsScreenState::tabCount(const QString &key) const
{
    const auto tab = CallsTab::fromKey(key);
    const auto count = tab ? tab->count(m_store->counts(), m_store->mineCount()) : std::nullopt;
    // A count of zero reads "0"; an unknown tab or a count not yet known gives an empty text.
    return count ? QString::number(*count) : QString();
}

void CallsScreenState::chooseTab(const QString &key)
{
    // The tab derives the new query from the current one. An unknown key is ignored.
    if (const auto tab = CallsTab::fromKey(key))
        m_store->setQuery(tab->choose(m_store->query()));
}

QString CallsScreenState::summaryLine() const
{
    const qint64 total = m_store->total();
    // Total and rows are checked together, so the line stays while either has something to tell. A
    // total of 12 with 2 waiting reads "12 calls, 2 callers to call back".
    if (m_store->calls().isEmpty() && total <= 0)
        return {};
    QString line = total == 1 ? QStringLiteral("1 call") : QString::number(total) + u" calls"_qs;
    const qsizetype waiting = m_store->waitingCount();
    if (waiting == 1)
        line += u", 1 caller to call back";
    else if (waiting > 1)
        line += u", "_qs + QString::number(waiting) + u" callers to call back"_qs;
    return line;
}

CallsScreenState::ListState CallsScreenState::listState() const
{
    // The order decides: a failure wins over rows already listed, and loading counts as the first
    // load only while there are none. Loading with rows present stays Calls, and loadingMore()
    // reports it.
    if (m_store->failed())
        return ListState::Failed;
    if (m_store->loading() && m_store->calls().isEmpty())
        return ListState::FirstLoad;
    if (!m_store->calls().isEmpty())
        return ListState::Calls;
    return ListState::Empty;
}

QString CallsScreenState::emptyTitle() const
{
    switch (m_store->query().view) {
    case CallView::all:
        return QStringLiteral("No matching calls");
    case CallView::missed:
        return QStringLiteral("No missed calls");
    case CallView::voicemail:
        return QStringLiteral("No calls left a message");
    case CallView::recorded:
        return QStringLiteral("No recorded calls");
    case CallView::transcribed:
        return QStringLiteral("No transcribed calls");
    case CallView::callbacks:
        return QStringLiteral("No callbacks");
    case CallView::screened:
        return QStringLiteral("No screened calls");
    }
    return {};
}

QString CallsScreenState::emptyLine() const
{
    return m_store->query().isFiltered() ? QStringLiteral("Nothing matches these filters.")
                                         : QStringLiteral("Calls show up here as they happen.");
}

bool CallsScreenState::loadingMore() const
{
    return m_store->loading() && !m_store->calls().isEmpty();
}

void CallsScreenState::setBlocking(const QString &number)
{
    if (m_blocking == number)
        return;
    m_blocking = number;
    Q_EMIT blockingChanged();
}

void CallsScreenState::retry()
{
    loadFirstPage();
}

void CallsScreenState::rowShown(const QString &callId)
{
    // Counted rather than just noted, because a view may make a new row for a call before the old
    // one goes: the count runs 1, 2, then back to 1, and the call still counts as shown.
    ++m_shownRows[callId];
    loadMoreIfLastShown();
}

void CallsScreenState::rowGone(const QString &callId)
{
    const auto shown = m_shownRows.find(callId);
    // Entries leave at zero, so finding an id in m_shownRows means its row is on screen. An id
    // that was not counted is ignored.
    if (shown != m_shownRows.end() && --*shown <= 0)
        m_shownRows.erase(shown);
}

void CallsScreenState::loadMoreIfLastShown()
{
    // Rows come and loads end in the middle of the view's layout (a load's end shrinks the
    // list's footer): the decision waits until that is over, once however often it is asked.
    if (m_moreAsked)
        return;
    m_moreAsked = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the check, so a request made from here on can queue another round.
            // The list and the shown rows are read now, not when the call was queued, as both may
            // have changed in between.
            m_moreAsked = false;
            // Whether a page is left, and that no second load starts while one runs, is the store's.
            const QList<CallRecord> &calls = m_store->calls();
            if (m_session && !calls.isEmpty() && m_shownRows.contains(calls.constLast().id))
                detach(m_store->loadPage(m_session, false));
        },
        Qt::QueuedConnection);
}

void CallsScreenState::select(const QString &callId)
{
    // The pane of the call shown keeps its player, notes and card.
    if (callId.isEmpty() || selectedId() == callId)
        return;
    // An id that is not among the loaded calls leaves the selection as it is.
    for (const CallRecord &call : m_store->calls()) {
        if (call.id == callId) {
            m_selected = call;
            Q_EMIT selectedChanged();
            Q_EMIT paneKeyChanged();
            return;
        }
    }
}

QString CallsScreenState::paneKey() const
{
    // The counter lets the key change while the call stays the same: after a transcript is
    // deleted, "c7#0" becomes "c7#1" and the pane can be made anew.
    return m_selected ? m_selected->id + u'#' + QString::number(m_transcripts) : QString();
}

void CallsScreenState::openTranscript(bool fromSheet)
{
    if (!m_selected)
        return;
    // Copied before clearSelection(), which empties m_selected; the page set up below still needs
    // the call.
    const CallRecord call = *m_selected;
    if (fromSheet)
        clearSelection();
    closeTranscript();
    const CallSummary summary = m_calls->context().summary(call);
    const QString business = businessName(summary);
    // The page keeps the callbacks below, so they check this pointer instead of relying on the
    // screen still being there.
    QPointer self(this);
    TranscriptPageState::Setup setup{
        .call = call,
        .summary = summary,
        .zone = m_store->zone(),
        .session = m_session,
        .toasts = m_toasts,
        .shell = m_shell,
        .businessName = business,
        .linkDomain = BundleInfo::load().linkDomain(),
        .callBack =
            [self](const QString &number, const QString &name) {
                if (self)
                    self->callBack(number, name);
            },
        .deleted =
            [self] {
                if (!self)
                    return;
                // The counter moves before the signal, so whoever reads the key then sees the new
                // one. With no call selected there is no pane to renew, but the list is loaded
                // again either way.
                self->closeTranscript();
                ++self->m_transcripts;
                if (self->m_selected)
                    Q_EMIT self->paneKeyChanged();
                self->loadFirstPage();
            },
        .downloads = DownloadsFolder(m_downloadsFolder),
    };
    m_reading = new TranscriptPageState(std::move(setup), this);
    Q_EMIT readingChanged();
}

QString CallsScreenState::businessName(const CallSummary &summary) const
{
    // Prefers who the call reached, then the account's name, and falls back to "Us" without a
    // signed-in user.
    if (const auto reached = summary.reachedText())
        return reached->text;
    if (m_session) {
        if (const auto &user = m_session->user())
            return user->tenant.name;
    }
    return QStringLiteral("Us");
}

void CallsScreenState::closeTranscript()
{
    if (!m_reading)
        return;
    TranscriptPageState *page = m_reading;
    // Emptied before the signal, so listeners already find no open page; the local pointer keeps
    // hold of it for the deletion.
    m_reading.clear();
    Q_EMIT readingChanged();
    // The view lets go of it first; then it stops its player and polling.
    page->deleteLater();
}

void CallsScreenState::clearSelection()
{
    if (!m_selected)
        return;
    m_selected.reset();
    Q_EMIT selectedChanged();
    Q_EMIT paneKeyChanged();
}

void CallsScreenState::callBack(const QString &number, const QString &name)
{
    // Qualified, because the plain name would find this method itself instead of the free
    // function.
    ostrane::callBack(m_coordinator, number, name);
}

} // namespace ostrane
