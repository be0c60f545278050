#include "dialer/store/DialerListsStore.h"

#include "dialer/entries/DialerEntries.h"
#include "dialer/match/MatchList.h"
#include "foundation/api/EnvelopeReader.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"
#include "foundation/core/UserText.h"
#include "foundation/json/JsonCodec.h"
#include "foundation/records/DirectoryEntry.h"
#include "foundation/records/RingGroup.h"
#include "foundation/session/QuorvelSession.h"
#include "history/handled/HandledCallers.h"
#include "history/query/CallQuery.h"
#include "history/records/CallPage.h"
#include "history/waiting/HistoryCalls.h"
#include "history/waiting/WaitingCaller.h"

#include <QCoro/QCoroSignal>

namespace ostrane {

namespace {

/// The ring groups, or none when they could not be read: their failure never reaches the store.
QCoro::Task<std::optional<QList<RingGroup>>> ringGroupsOrNone(QPointer<QuorvelSession> session)
{
    try {
        if (session)
            co_return co_await session->tenantRequest<QList<RingGroup>>(QStringLiteral("ring-groups"));
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<CallOptions>> optionsOrNone(QPointer<QuorvelSession> session)
{
    try {
        if (session)
            co_return co_await session->request<std::optional<CallOptions>>(QStringLiteral("call-history/options"));
    } catch (...) {
        // Without options the times are worded in this computer's zone.
    }
    co_return std::nullopt;
}

} // namespace

DialerListsStore::DialerListsStore(QObject *parent)
    : QObject(parent)
{
}

QString DialerListsStore::paneTitle(Pane pane)
{
    return pane == Pane::People ? QStringLiteral("People") : QStringLiteral("Recent");
}

std::optional<DialerListsStore::Pane> DialerListsStore::paneFromTitle(const QString &title)
{
    if (title == u"Recent")
        return Pane::Recent;
    if (title == u"People")
        return Pane::People;
    return std::nullopt;
}

void DialerListsStore::setPane(Pane pane)
{
    if (assignIfChanged(m_pane, pane))
        Q_EMIT paneChanged();
}

void DialerListsStore::setLoading(bool loading)
{
    if (assignIfChanged(m_loading, loading))
        Q_EMIT loadingChanged();
}

void DialerListsStore::setError(std::optional<QString> error)
{
    if (assignIfChanged(m_error, std::move(error)))
        Q_EMIT errorChanged();
}

void DialerListsStore::attach(DialerContactsSource *shared, DialerContactsSource *device)
{
    for (DialerContactsSource *source : {m_contacts.get(), m_device.get()}) {
        if (source)
            disconnect(source, &DialerContactsSource::candidatesChanged, this, &DialerListsStore::contactsChanged);
    }
    m_contacts = shared;
    m_device = device;
    for (DialerContactsSource *source : {shared, device}) {
        if (source)
            connect(source, &DialerContactsSource::candidatesChanged, this, &DialerListsStore::contactsChanged);
    }
    Q_EMIT contactsChanged();
}

QString DialerListsStore::historyPath(int page)
{
    CallQuery query;
    query.mine = true;
    QList<CallQuery::Item> items = query.queryItems(true);
    items << CallQuery::Item{QStringLiteral("limit"), QString::number(historyPageSize)}
          << CallQuery::Item{QStringLiteral("page"), QString::number(page)};
    return CallQuery::requestPath(QStringLiteral("call-history"), items);
}

QCoro::Task<> DialerListsStore::load(QuorvelSession *session, std::optional<QString> ownNumber)
{
    if (m_loaded)
        co_return;
    QPointer self(this);
    QPointer<QuorvelSession> guarded(session);
    m_loaded = true;
    Q_EMIT loadedChanged();
    setLoading(true);

    // Both directory requests start now; the directory is awaited first.
    auto groupsTask = ringGroupsOrNone(guarded);
    auto optionsTask = optionsOrNone(guarded);
    std::optional<QList<DirectoryEntry>> directory;
    std::exception_ptr failure;
    try {
        if (!guarded)
            throw CancelledError();
        directory = co_await guarded->request<QList<DirectoryEntry>>(QStringLiteral("extension-directory"));
    } catch (...) {
        failure = std::current_exception();
    }
    // Awaited either way, so nothing outlives the load; after a failed directory it is dropped.
    std::optional<QList<RingGroup>> groups = co_await std::move(groupsTask);
    std::optional<CallOptions> options = co_await std::move(optionsTask);
    if (!self)
        co_return;
    m_options = std::move(options);
    if (directory) {
        QList<Dialer::Entry> people = Dialer::peopleEntries(*directory, ownNumber);
        if (assignIfChanged(m_people, std::move(people)))
            Q_EMIT peopleChanged();
        QList<Dialer::GroupPair> pairs;
        for (const RingGroup &group : groups.value_or(QList<RingGroup>{}))
            pairs << Dialer::GroupPair{group.number, group.name};
        if (assignIfChanged(m_groups, Dialer::groupEntries(pairs)))
            Q_EMIT groupsChanged();
        setError(std::nullopt);
    } else if (const std::optional<QString> text = userText(failure)) {
        setError(*text);
    }

    HandledTable handled = co_await loadHandledCallers(guarded);
    if (!self)
        co_return;
    if (assignIfChanged(m_handled, std::move(handled)))
        Q_EMIT handledChanged();

    co_await loadPage(guarded, 1);
    if (!self)
        co_return;
    setLoading(false);
}

QCoro::Task<> DialerListsStore::loadMore(QuorvelSession *session)
{
    if (!m_morePages || m_loading || m_recents.size() > maxRecents - 1)
        co_return;
    QPointer self(this);
    setLoading(true);
    co_await loadPage(session, m_page + 1);
    if (self)
        setLoading(false);
}

QCoro::Task<> DialerListsStore::loadPage(QuorvelSession *session, int page)
{
    QPointer self(this);
    QPointer<QuorvelSession> guarded(session);
    std::optional<CallPage> answer;
    std::exception_ptr failure;
    try {
        if (!guarded)
            throw CancelledError();
        SessionRequest sent{.path = historyPath(page)};
        const QByteArray body = co_await guarded->authenticated(std::move(sent));
        // The page is the whole body, without an envelope.
        answer = decodeReply<CallPage>(body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!answer) {
        if (page == 1) {
            if (const std::optional<QString> text = userText(failure))
                setError(*text);
        }
        co_return;
    }
    if (page == 1)
        m_calls.clear();
    for (const CallRecord &record : std::as_const(answer->data))
        m_calls << HistoryCalls::recentCall(record);
    Q_EMIT callsChanged();
    if (assignIfChanged(m_page, page))
        Q_EMIT pageChanged();
    if (assignIfChanged(m_morePages, page < answer->paging.total_pages))
        Q_EMIT morePagesChanged();
    rebuildRecents();
}

bool DialerListsStore::refreshRecent(QuorvelSession *session)
{
    if (m_loading)
        return false;
    if (!m_loaded || !session)
        return true;
    detach(reloadFirstPage(session));
    return true;
}

QCoro::Task<> DialerListsStore::reloadFirstPage(QuorvelSession *session)
{
    QPointer self(this);
    setLoading(true);
    co_await loadPage(session, 1);
    if (self)
        setLoading(false);
}

void DialerListsStore::start(QuorvelSession *session, const QString &ownNumber)
{
    detach(load(session, ownNumber.isEmpty() ? std::nullopt : std::optional(ownNumber)));
}

void DialerListsStore::more(QuorvelSession *session)
{
    detach(loadMore(session));
}

void DialerListsStore::rebuildRecents()
{
    const QList<WaitingCaller> waiting = waitingCallers(m_calls, m_handled);
    QList<Dialer::Entry> rows = Dialer::recentEntries(m_calls, waiting, m_dialed, m_people);
    if (rows.size() > maxRecents)
        rows.resize(maxRecents);
    if (assignIfChanged(m_recents, std::move(rows)))
        Q_EMIT recentsChanged();
}

void DialerListsStore::noteDialed(const QString &number, const QString &name)
{
    m_dialed.prepend(Dialer::DialedCall{.number = number, .name = name, .at = QDateTime::currentDateTimeUtc()});
    Q_EMIT dialedChanged();
    rebuildRecents();
}

QList<Dialer::Entry> DialerListsStore::matches(const QString &text, qsizetype limit) const
{
    if (text.isEmpty())
        return {};
    QList<Dialer::Entry> pool;
    if (m_device)
        pool << m_device->dialerCandidates();
    for (Dialer::Entry person : m_people) {
        person.source = QStringLiteral("Coworker");
        pool << std::move(person);
    }
    if (m_contacts)
        pool << m_contacts->dialerCandidates();
    return Dialer::matchEntries(text, pool, m_recents, m_groups, limit);
}

QList<Dialer::Dialable> DialerListsStore::dialables() const
{
    QList<Dialer::Dialable> out;
    for (const Dialer::Entry &person : m_people)
        out << Dialer::Dialable{person.number, person.name, Dialer::Dialable::Kind::extension, person.note};
    for (const Dialer::Entry &group : m_groups)
        out << Dialer::Dialable{group.number, group.name, Dialer::Dialable::Kind::ringGroup, std::nullopt};
    return out;
}

int DialerListsStore::waitingCount() const
{
    return int(std::count_if(m_recents.cbegin(), m_recents.cend(),
                             [](const Dialer::Entry &row) { return row.call && row.call->waiting > 0; }));
}

} // namespace ostrane
