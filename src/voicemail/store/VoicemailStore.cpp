/*
 * Holds one account's voicemail messages and inboxes, loads them over a session, and shows status
 * changes and deletions in the list before the server has answered. load() stores the session that
 * mark() and the deletions use later, so it has to come first. A deleted message leaves the list
 * at once while its request waits in m_deleting, from where undoDelete() withdraws it, deleteNow()
 * sends it, or sendWaitingDeletes() sends all that remain. clear() raises m_generation; load(),
 * mark() and deleteNow() compare their own copy after a suspension and drop a result that belongs
 * to the earlier state.
 */
#include "voicemail/store/VoicemailStore.h"

#include "calling/timing/MainScheduler.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"
#include "foundation/core/PathSegment.h"
#include "foundation/core/UserText.h"
#include "foundation/dates/QuorvelDate.h"
#include "foundation/records/TenantSettings.h"
#include "foundation/session/QuorvelSession.h"
#include "voicemail/words/VoicemailWords.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcVoicemailStore, "ostrane.voicemail.store")

namespace ostrane {

namespace {

/// A request's outcome without throwing, so two requests can run side by side and be awaited
/// one after the other.
template<typename T>
struct VoicemailSettled {
    // Empty when the request threw; error is set instead, so a reader checks error before
    // dereferencing this.
    std::optional<T> value;
    std::exception_ptr error;
};

// Takes the task by value, so the coroutine frame owns it across the suspension.
template<typename T>
QCoro::Task<VoicemailSettled<T>> settleVoicemailRequest(QCoro::Task<T> request)
{
    VoicemailSettled<T> settled;
    try {
        settled.value = co_await std::move(request);
    } catch (...) {
        settled.error = std::current_exception();
    }
    co_return settled;
}

} // namespace

// A null scheduler is replaced by a MainScheduler. m_deleting is built from m_scheduler, so
// m_scheduler must be declared ahead of it: members are initialised in declaration order, not in
// the order written here.
VoicemailStore::VoicemailStore(std::shared_ptr<SyncScheduler> scheduler, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler ? std::move(scheduler) : std::make_shared<MainScheduler>())
    , m_zone(QTimeZone::systemTimeZone())
    , m_deleting(m_scheduler, [this](WaitingDelete waiting) {
        // Sent is final: the entry went, so an undo during the request changes nothing.
        Q_EMIT deletingChanged();
        detach(deleteNow(std::move(waiting)));
    })
{
}

VoicemailStore::~VoicemailStore() = default;

void VoicemailStore::setInbox(const QString &inbox)
{
    if (assignIfChanged(m_inbox, inbox))
        Q_EMIT inboxChanged();
}

void VoicemailStore::setInboxes(QList<VoicemailInbox> inboxes)
{
    if (assignIfChanged(m_inboxes, std::move(inboxes)))
        Q_EMIT inboxesChanged();
}

// Signals on every call, even for an equal list, unlike the other setters.
void VoicemailStore::setMessages(QList<Voicemail> messages)
{
    m_messages = std::move(messages);
    Q_EMIT messagesChanged();
}

void VoicemailStore::setLoading(bool loading)
{
    if (assignIfChanged(m_loading, loading))
        Q_EMIT loadingChanged();
}

void VoicemailStore::setError(std::optional<QString> error)
{
    if (assignIfChanged(m_error, std::move(error)))
        Q_EMIT errorChanged();
}

void VoicemailStore::setZone(const QTimeZone &zone)
{
    if (assignIfChanged(m_zone, zone))
        Q_EMIT zoneChanged();
}

// Parses each date once before the sort rather than in every comparison. An empty m_inbox lets the
// messages of all boxes through.
QList<Voicemail> VoicemailStore::visibleMessages() const
{
    struct Dated {
        std::optional<QDateTime> at;
        Voicemail message;
    };
    QList<Dated> shown;
    for (const Voicemail &message : m_messages) {
        if (m_inbox.isEmpty() || message.voicemail_box_id == m_inbox)
            shown.append({QuorvelDate::parse(message.created_at), message});
    }
    // By the instant, not the text: "…T09:00:00+02:00" is earlier than "…T08:00:00Z".
    std::stable_sort(shown.begin(), shown.end(), [](const Dated &a, const Dated &b) {
        // Dated messages come before undated ones. Two undated ones compare as equal, which keeps
        // the ordering valid for the sort and leaves them in the order they are held.
        if (!a.at || !b.at)
            return a.at.has_value() && !b.at.has_value();
        return *a.at > *b.at;
    });
    QList<Voicemail> messages;
    messages.reserve(shown.size());
    for (Dated &dated : shown)
        messages.append(std::move(dated.message));
    return messages;
}

// Gives a label only while all inboxes are listed together and there are at least two. A personal
// inbox, or a box id not found in m_inboxes, gets none.
std::optional<QString> VoicemailStore::inboxLabel(const Voicemail &message) const
{
    if (!m_inbox.isEmpty() || m_inboxes.size() < 2)
        return std::nullopt;
    const auto found = std::find_if(m_inboxes.cbegin(), m_inboxes.cend(),
                                    [&](const VoicemailInbox &inbox) { return inbox.id == message.voicemail_box_id; });
    if (found == m_inboxes.cend() || found->is_personal)
        return std::nullopt;
    return found->name;
}

// Fetches messages and inboxes side by side, then the account's time zone. The lists are stored
// only when both requests succeed, so a failure keeps the earlier ones. After the first suspension
// the raw session pointer is no longer used, because the session may have been destroyed;
// guardSession takes its place.
QCoro::Task<> VoicemailStore::load(QuorvelSession *session)
{
    QPointer self(this);
    QPointer guardSession(session);
    // Stored before the check, so loading with a null session also makes mark() and
    // deleteMessage() return early.
    m_session = session;
    if (!session || !session->user())
        co_return;
    const QuorvelUser user = *session->user();
    const quint64 generation = m_generation;
    QString messagesPath;
    try {
        messagesPath = user.tenantPath(u"voicemail-messages"_qs);
    } catch (...) {
        setError(userText(std::current_exception()));
        co_return;
    }
    if (user.tenant.kind == AccountKind::business)
        messagesPath += u"?scope=open"_qs;
    setLoading(true);

    // QCoro tasks start running when they are created, so the second request is under way before
    // the first is awaited. Awaiting both before looking at either error leaves no request
    // unfinished behind an early return.
    auto messagesRequest = settleVoicemailRequest(session->request<QList<Voicemail>>(messagesPath));
    auto inboxesRequest =
        settleVoicemailRequest(session->tenantRequest<QList<VoicemailInbox>>(u"voicemail-inboxes"_qs));
    VoicemailSettled<QList<Voicemail>> messages = co_await std::move(messagesRequest);
    VoicemailSettled<QList<VoicemailInbox>> inboxes = co_await std::move(inboxesRequest);
    // self is tested first, since m_generation belongs to an object that may be gone. The loading
    // flag needs no reset here: clear(), which raised the number, has already done it.
    if (!self || generation != m_generation)
        co_return;
    // When both requests fail, the messages' error is the one reported.
    const std::exception_ptr failure = messages.error ? messages.error : inboxes.error;
    if (failure) {
        // A cancellation (the session's token changed) leaves the error as it was.
        if (std::optional<QString> text = userText(failure))
            setError(std::move(text));
        setLoading(false);
        co_return;
    }
    setMessages(std::move(*messages.value));
    setInboxes(std::move(*inboxes.value));

    // The lists are already published at this point and the zone is optional: if it cannot be
    // read, the load still ends as a success. Loading stays on until this request has settled too.
    if (guardSession) {
        try {
            QString account; // the account resource itself
            auto settingsRequest = guardSession->tenantRequest<std::optional<TenantSettings>>(std::move(account));
            const std::optional<TenantSettings> settings = co_await std::move(settingsRequest);
            if (!self || generation != m_generation)
                co_return;
            if (settings) {
                const QTimeZone zone(settings->timezone.toUtf8());
                // An id that QTimeZone does not know gives an invalid zone, which the system's
                // zone replaces.
                setZone(zone.isValid() ? zone : QTimeZone::systemTimeZone());
            }
        } catch (...) {
            if (!self || generation != m_generation)
                co_return;
            qCInfo(lcVoicemailStore) << "the company's time zone could not be read";
        }
    }
    setError(std::nullopt);
    setLoading(false);
}

// Does nothing for an id that is not in the list, so an answer to mark() that arrives after the
// message was deleted does not bring it back.
void VoicemailStore::replaceMessage(const Voicemail &message)
{
    const auto found = std::find_if(m_messages.cbegin(), m_messages.cend(),
                                    [&](const Voicemail &held) { return held.id == message.id; });
    if (found == m_messages.cend())
        return;
    QList<Voicemail> messages = m_messages;
    messages[found - m_messages.cbegin()] = message;
    setMessages(std::move(messages));
}

// Skips a message whose id is already held, as can happen when a load during the wait fetched it
// again. Appending is enough, because visibleMessages() sorts by date.
void VoicemailStore::putBack(const Voicemail &message)
{
    const bool held = std::any_of(m_messages.cbegin(), m_messages.cend(),
                                  [&](const Voicemail &other) { return other.id == message.id; });
    if (held)
        return;
    QList<Voicemail> messages = m_messages;
    messages.append(message);
    setMessages(std::move(messages));
}

// Shows the new status at once, then swaps in the server's answer, or the message as it was passed
// in if the request fails. The parameters are values because the coroutine can outlive the
// caller's objects.
QCoro::Task<> VoicemailStore::mark(Voicemail message, bool heard, Notice notice)
{
    QPointer self(this);
    QPointer session = m_session;
    if (!session || !session->user())
        co_return;
    const quint64 generation = m_generation;
    Voicemail changed = message;
    changed.status = (heard ? VoicemailWords::heardStatus : VoicemailWords::newStatus).toString();
    replaceMessage(changed);
    try {
        const QString path =
            u"voicemail-boxes/"_qs + pathSegment(message.voicemail_box_id) + u"/messages/"_qs + pathSegment(message.id);
        JSONObject body{{u"status"_qs, changed.status}};
        auto request = session->tenantRequest<Voicemail>(path, u"PATCH"_qs, std::move(body));
        Voicemail answer = co_await std::move(request);
        if (!self || generation != m_generation)
            co_return;
        replaceMessage(answer);
    } catch (...) {
        if (!self || generation != m_generation)
            co_return;
        replaceMessage(message);
        // A cancellation has no text, so the old status returns without a notice.
        if (const std::optional<QString> text = userText(std::current_exception()); text && notice)
            notice(VoicemailWords::markFailed(heard, *text), true, {});
    }
}

// Includes the tenant's part for authenticated(), whereas mark() gives tenantRequest() the path
// without it.
QString VoicemailStore::messagePath(const QuorvelUser &user, const Voicemail &message)
{
    return user.tenantPath(u"voicemail-boxes/"_qs + pathSegment(message.voicemail_box_id) + u"/messages/"_qs
                           + pathSegment(message.id));
}

void VoicemailStore::deleteMessage(const Voicemail &given, const Notice &notice)
{
    const Voicemail message = given; // `given` may be an entry of the list this changes
    if (!m_session || !m_session->user())
        return;
    QString path;
    try {
        // Fixed now: the deletion goes to the account the user deleted it in.
        path = messagePath(*m_session->user(), message);
    } catch (...) {
        if (const std::optional<QString> text = userText(std::current_exception()); text && notice)
            notice(VoicemailWords::deleteFailed(*text), true, {});
        // Nothing has been changed yet, so there is nothing to restore.
        return;
    }
    QList<Voicemail> messages = m_messages;
    messages.removeIf([&](const Voicemail &held) { return held.id == message.id; });
    setMessages(std::move(messages));

    const QString id = message.id;
    m_deleting.hold(id, WaitingDelete{message, path, notice});
    Q_EMIT deletingChanged();

    if (notice) {
        // Holds the id and a guarded pointer, not the message, so a late undo does nothing once
        // the store is gone or the deletion has left m_deleting.
        notice(VoicemailWords::deleted(message), false, [self = QPointer(this), id]() -> QCoro::Task<> {
            if (self)
                self->undoDelete(id);
            co_return;
        });
    }
}

// False means nothing waits under this id: it was sent, undone or dropped before.
bool VoicemailStore::undoDelete(const QString &id)
{
    const std::optional<WaitingDelete> waiting = m_deleting.withdraw(id);
    if (!waiting)
        return false;
    Q_EMIT deletingChanged();
    putBack(waiting->message);
    return true;
}

// Success needs no further step, because deleteMessage() has already taken the message off the
// list.
QCoro::Task<> VoicemailStore::deleteNow(WaitingDelete waiting)
{
    QPointer self(this);
    QPointer session = m_session;
    const quint64 generation = m_generation;
    try {
        if (!session)
            co_return;
        SessionRequest sent{.path = waiting.path, .method = u"DELETE"_qs};
        co_await session->authenticated(std::move(sent));
    } catch (...) {
        if (!self || generation != m_generation)
            co_return;
        // Put back for a cancellation too, although that shows no notice.
        putBack(waiting.message);
        if (const std::optional<QString> text = userText(std::current_exception()); text && waiting.notice)
            waiting.notice(VoicemailWords::deleteFailed(*text), true, {});
    }
}

void VoicemailStore::sendWaitingDeletes()
{
    // Taking the entries out first means undoDelete() can no longer restore a message whose
    // request is about to go.
    const QList<WaitingDelete> waiting = m_deleting.clear();
    if (waiting.isEmpty())
        return;
    Q_EMIT deletingChanged();
    if (!m_session)
        return;
    // Held by the application: the requests finish even when the screen (or this store) goes,
    // and their outcome is not reported.
    for (const WaitingDelete &entry : waiting) {
        // Session and path are parameters, not captures: parameters are copied into the coroutine
        // frame, while the closure is a temporary that ends with this statement, before the
        // request does.
        detach([](QPointer<QuorvelSession> session, QString path) -> QCoro::Task<> {
            try {
                if (!session)
                    co_return;
                SessionRequest sent{.path = std::move(path), .method = u"DELETE"_qs};
                co_await session->authenticated(std::move(sent));
            } catch (...) {
                qCInfo(lcVoicemailStore) << "a voicemail deletion sent on leaving failed";
            }
        }(m_session, entry.path));
    }
}

void VoicemailStore::clear()
{
    // Deletions still waiting go out while their user is signed in; for nobody they are dropped.
    if (m_session && m_session->isSignedIn())
        sendWaitingDeletes();
    // Drops what still waits when nobody is signed in; after sendWaitingDeletes() it finds
    // nothing.
    m_deleting.clear();
    Q_EMIT deletingChanged();
    // Comes after the sending, which needs m_session, and makes suspended coroutines give up
    // instead of refilling the lists emptied below.
    ++m_generation;
    m_session = nullptr;
    setMessages({});
    setInboxes({});
    setLoading(false);
    setError(std::nullopt);
    setInbox(QString());
    setZone(QTimeZone::systemTimeZone());
}

} // namespace ostrane
