/*
 * Holds the shared contacts of the signed-in identity, reads them from the server and sends
 * changes to them. The saved list is what the server last gave; the visible list is computed from
 * it with the sending and waiting removals laid over. A change puts the answered contact into the
 * saved list and then starts a read in the background. Work that waits for an answer notes a
 * counter first, and reset() raises both counters on a change of identity, so late answers are
 * dropped. Editor saves are also tracked while under way, so they can be kept if the app quits.
 */
#include "contacts/store/ContactsStore.h"

#include "calling/timing/MainScheduler.h"
#include "contacts/records/ContactLookup.h"
#include "contacts/records/ContactRefusal.h"
#include "foundation/api/APIError.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/core/UserText.h"
#include "foundation/session/QuorvelSession.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <algorithm>

Q_LOGGING_CATEGORY(lcContactsStore, "ostrane.contacts.store")

namespace ostrane {

ContactsStore::ContactsStore(QuorvelSession *session, std::shared_ptr<SyncScheduler> scheduler, QObject *parent)
    : DialerContactsSource(parent)
    , m_session(session)
    , m_identity(session ? session->identity() : QUuid())
    , m_scheduler(scheduler ? std::move(scheduler) : std::make_shared<MainScheduler>())
    , m_window(m_scheduler, [this](WaitingRemoval waiting) {
        Q_EMIT waitingChanged();
        startSending(std::move(waiting.removal), std::move(waiting.failed));
    })
{
    // canEdit() is computed from the loaded flag, the refresh error and the user, so its last
    // result is remembered and the signal goes out just when the result differs.
    const auto followEdit = [this] {
        if (assignIfChanged(m_lastCanEdit, canEdit()))
            Q_EMIT canEditChanged();
    };
    connect(this, &ContactsStore::loadedChanged, this, followEdit);
    connect(this, &ContactsStore::refreshErrorChanged, this, followEdit);
    if (session) {
        connect(session, &QuorvelSession::userChanged, this, followEdit);
        connect(session, &QuorvelSession::identityChanged, this, &ContactsStore::reset);
    }
    // The visible list has no storage of its own: a change to any of its three inputs must
    // announce it, and that in turn announces the dialer's candidates.
    connect(this, &ContactsStore::savedChanged, this, &ContactsStore::visibleChanged);
    connect(this, &ContactsStore::waitingChanged, this, &ContactsStore::visibleChanged);
    connect(this, &ContactsStore::sendingChanged, this, &ContactsStore::visibleChanged);
    connect(this, &ContactsStore::visibleChanged, this, &DialerContactsSource::candidatesChanged);
    // A removal still in its window goes out when the person turns to another application; coming
    // back reads the contacts again, once they have loaded (the first load is the screens').
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &ContactsStore::followApplication);
}

void ContactsStore::followApplication(Qt::ApplicationState state)
{
    // Any state but active counts, so a window that merely loses focus also ends the wait for
    // undo.
    if (state != Qt::ApplicationActive)
        sendWaitingRemoval();
    else if (m_loaded)
        backgroundRefresh();
}

ContactsStore::~ContactsStore() = default;

bool ContactsStore::sameSession() const
{
    // False between the session's change of identity and reset(), which is what updates
    // `m_identity`, and also once the session is gone.
    return m_session && m_session->identity() == m_identity;
}

void ContactsStore::reset()
{
    if (!m_session || m_session->identity() == m_identity)
        return;
    m_identity = m_session->identity();
    // Both counters rise before the state is cleared: the epoch turns away late changes and
    // coworker lists, the read number late contact reads.
    ++m_epoch;
    ++m_reads;
    // The waiting removal is discarded instead of sent, because it was made under the previous
    // identity.
    if (!m_window.clear().isEmpty())
        Q_EMIT waitingChanged();
    setSending({});
    setSaved({});
    setLoaded(false);
    setRefreshError(std::nullopt);
    setOffline(false);
    setSavedAt(std::nullopt);
    setCoworkers(std::nullopt);
    setCoworkersFailed(false);
}

// ---- state ---------------------------------------------------------------------------------

QList<Contact> ContactsStore::visibleContacts() const
{
    // Works on a copy, so `m_saved` stays as the server gave it. If a removal leaves `m_sending`
    // without success, its contact shows again with no new read.
    QList<Contact> contacts = m_saved;
    for (const ContactRemoval &removal : m_sending)
        contacts = removal.applied(std::move(contacts));
    if (const WaitingRemoval *waiting = m_window.find(kWaitingKey))
        contacts = waiting->removal.applied(std::move(contacts));
    Contact::sortByName(contacts);
    return contacts;
}

std::optional<Contact> ContactsStore::contactWithID(const QString &id) const
{
    // Searches the visible list, so a contact whose deletion is still waiting or being sent is not
    // found.
    for (const Contact &contact : visibleContacts()) {
        if (contact.id == id)
            return contact;
    }
    return std::nullopt;
}

bool ContactsStore::canEdit() const
{
    const QuorvelUser *user = signedInUser(m_session);
    // A failed refresh turns editing off until a later one succeeds, even though the earlier
    // contacts are still shown.
    return m_loaded && !m_refreshError && user && user->user_type != u"partner";
}

QList<Dialer::Entry> ContactsStore::dialerCandidates() const
{
    return contactDialerEntries(visibleContacts());
}

bool ContactsStore::showsCoworkers() const
{
    const QuorvelUser *user = signedInUser(m_session);
    return user && user->hasService(QuorvelUser::Service::hosted_pbx);
}

void ContactsStore::setSaved(QList<Contact> saved)
{
    // Signals even when the list is equal, unlike the setters below, so listeners to savedChanged
    // and visibleChanged run after every successful read.
    m_saved = std::move(saved);
    Q_EMIT savedChanged();
}

void ContactsStore::setLoaded(bool loaded)
{
    if (assignIfChanged(m_loaded, loaded))
        Q_EMIT loadedChanged();
}

void ContactsStore::setRefreshError(std::optional<QString> error)
{
    if (assignIfChanged(m_refreshError, std::move(error)))
        Q_EMIT refreshErrorChanged();
}

void ContactsStore::setOffline(bool offline)
{
    if (assignIfChanged(m_offline, offline))
        Q_EMIT offlineChanged();
}

void ContactsStore::setSavedAt(std::optional<QDateTime> at)
{
    if (assignIfChanged(m_savedAt, std::move(at)))
        Q_EMIT savedAtChanged();
}

void ContactsStore::setCoworkers(std::optional<QList<DirectoryEntry>> coworkers)
{
    if (assignIfChanged(m_coworkers, std::move(coworkers)))
        Q_EMIT coworkersChanged();
}

void ContactsStore::setCoworkersFailed(bool failed)
{
    if (assignIfChanged(m_coworkersFailed, failed))
        Q_EMIT coworkersFailedChanged();
}

void ContactsStore::setVersion(int version)
{
    if (assignIfChanged(m_version, version))
        Q_EMIT versionChanged();
}

std::optional<ContactRemoval> ContactsStore::waiting() const
{
    if (const WaitingRemoval *waiting = m_window.find(kWaitingKey))
        return waiting->removal;
    return std::nullopt;
}

void ContactsStore::setSending(QList<ContactRemoval> sending)
{
    if (assignIfChanged(m_sending, std::move(sending)))
        Q_EMIT sendingChanged();
}

// ---- loads -----------------------------------------------------------------------------------

QCoro::Task<> ContactsStore::refresh()
{
    QPointer self(this);
    // Lets just the newest read count. If read 4 is under way when read 5 starts, the answer or
    // failure of 4 no longer equals `m_reads` and is ignored, whichever arrives first.
    const quint64 noted = ++m_reads;
    try {
        QPointer<QuorvelSession> session = m_session;
        if (!session)
            co_return;
        QList<Contact> list = co_await session->tenantRequest<QList<Contact>>(QStringLiteral("contacts"));
        // The store may have been destroyed during the wait, so no member may be touched before
        // this check.
        if (!self)
            co_return;
        if (!sameSession() || noted != m_reads)
            co_return;
        // Compared before setSaved moves the list away. The first load does not raise the version,
        // because there was nothing earlier for it to differ from.
        if (m_loaded && list != m_saved)
            setVersion(m_version + 1);
        setSaved(std::move(list));
        setLoaded(true);
        setRefreshError(std::nullopt);
        setOffline(false);
        setSavedAt(QDateTime::currentDateTimeUtc());
    } catch (const CancelledError &) {
        // A cancelled read leaves the contacts and the error as they were, and goes on to the
        // coworkers.
        if (!self)
            co_return;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!self || !sameSession() || noted != m_reads)
            co_return;
        // Only a NetworkError means offline; an error the server answered with leaves the flag
        // false.
        bool noAnswer = false;
        try {
            std::rethrow_exception(error);
        } catch (const NetworkError &) {
            noAnswer = true;
        } catch (...) {
        }
        // An empty text is still a set error, so canEdit() turns false even when there is nothing
        // to show.
        setRefreshError(userText(error).value_or(QString()));
        setOffline(noAnswer);
    }
    // Read while there is no list yet, so a failed coworker load is tried again at the next
    // refresh and a successful one is not repeated.
    if (showsCoworkers() && !m_coworkers)
        co_await loadCoworkers();
}

QCoro::Task<> ContactsStore::loadCoworkers()
{
    QPointer self(this);
    QPointer<QuorvelSession> session = m_session;
    if (!session)
        co_return;
    // Uses the epoch and not the read number, so a newer contacts refresh does not discard this
    // answer, while a change of identity does.
    const quint64 epoch = m_epoch;
    try {
        QList<DirectoryEntry> list =
            co_await session->request<QList<DirectoryEntry>>(QStringLiteral("extension-directory"));
        if (!self || !current(epoch))
            co_return;
        setCoworkers(std::move(list));
        setCoworkersFailed(false);
    } catch (const CancelledError &) {
    } catch (...) {
        if (self && current(epoch))
            setCoworkersFailed(true);
    }
}

// ---- changes -------------------------------------------------------------------------------

void ContactsStore::remember(const Contact &contact)
{
    if (!sameSession())
        return;
    QList<Contact> saved = m_saved;
    const auto found =
        std::find_if(saved.begin(), saved.end(), [&contact](const Contact &c) { return c.id == contact.id; });
    // Replaces in place or appends; the order does not matter here because visibleContacts()
    // sorts.
    if (found != saved.end())
        *found = contact;
    else
        saved.append(contact);
    setSaved(std::move(saved));
    setVersion(m_version + 1);
}

void ContactsStore::forget(const QString &id)
{
    if (!sameSession())
        return;
    QList<Contact> saved = m_saved;
    saved.removeIf([&id](const Contact &c) { return c.id == id; });
    setSaved(std::move(saved));
    setVersion(m_version + 1);
}

void ContactsStore::backgroundRefresh()
{
    // Nobody waits for this read. Its failures are caught inside refresh() and show up as the
    // refresh error.
    detach(refresh());
}

QCoro::Task<Contact> ContactsStore::create(ContactDraft draft)
{
    QPointer self(this);
    QPointer<QuorvelSession> session = m_session;
    if (!session)
        throw APIError::sessionExpired();
    const quint64 epoch = m_epoch;
    // Calls changeRequest directly and not change(), so a failure goes straight to the caller
    // without absorbRefusal.
    Contact contact = co_await changeRequest(session, QStringLiteral("contacts"), QStringLiteral("POST"), draft.body());
    // After a change of identity the contact is still returned to the caller, but no longer enters
    // the list.
    if (self && self->current(epoch)) {
        remember(contact);
        backgroundRefresh();
    }
    co_return contact;
}

QCoro::Task<Contact> ContactsStore::createOnce(ContactDraft draft, std::shared_ptr<ContactCreation> creation)
{
    KeptContactEdit edit = KeptContactEdit::of(QString(), 0, draft);
    edit.draft_id = creation->draftId;
    // A repeat keeps the ids from before the lost send. The saved list may by now hold the contact
    // that send made, and listing it here would make it look like an old one.
    if (creation->unanswered)
        edit.before = creation->before.values();
    else
        for (const Contact &contact : std::as_const(m_saved))
            edit.before.append(contact.id);
    co_return co_await keptUntilSaved(std::move(edit), createOnceSent(std::move(draft), std::move(creation)));
}

QCoro::Task<Contact> ContactsStore::createOnceSent(ContactDraft draft, std::shared_ptr<ContactCreation> creation)
{
    QPointer self(this);
    QPointer<QuorvelSession> session = m_session;
    if (!session)
        throw APIError::sessionExpired();
    // The earlier send may have made the contact, so the list is read before sending again. If
    // this read fails, `unanswered` stays set and the next try checks once more.
    if (creation->unanswered) {
        const QList<Contact> list = co_await session->tenantRequest<QList<Contact>>(QStringLiteral("contacts"));
        const std::optional<Contact> saved = creation->savedAs(list);
        // Must be worked out before the reset below, which discards the draft that was sent.
        const bool changedSince = !(creation->unanswered->body() == draft.body());
        creation->unanswered.reset();
        if (saved) {
            // If "Ann" was sent, the answer was lost and a note was added since, the contact found
            // is updated with the new draft instead of a second "Ann" being created.
            if (changedSince)
                co_return co_await update(*saved, std::move(draft));
            if (self && sameSession()) {
                remember(*saved);
                backgroundRefresh();
            }
            co_return *saved;
        }
    } else {
        // Taken from the saved list and not the visible one, so a contact whose deletion is still
        // waiting also counts as there before.
        creation->before.clear();
        for (const Contact &contact : std::as_const(m_saved))
            creation->before.insert(contact.id);
    }
    std::exception_ptr failure;
    try {
        // Passes a copy, since the draft is needed below if the answer is lost.
        co_return co_await create(draft);
    } catch (...) {
        failure = std::current_exception();
    }
    // A refusal below 500 leaves `unanswered` empty, so the corrected draft is sent at once next
    // time, without reading the list first.
    if (ContactCreation::mayHaveSaved(failure))
        creation->unanswered = std::move(draft);
    std::rethrow_exception(failure);
}

QCoro::Task<Contact> ContactsStore::update(Contact contact, ContactDraft draft)
{
    JSONObject body = draft.body();
    body.insert(QStringLiteral("revision"), contact.revision);
    // `draft` is read here for the kept record as well as for the body, so it must not be moved
    // away earlier.
    co_return co_await keptUntilSaved(
        KeptContactEdit::of(contact.id, contact.revision, draft),
        change(u"contacts/"_qs + pathSegment(contact.id), QStringLiteral("PATCH"), std::move(body)));
}

QCoro::Task<Contact> ContactsStore::keptUntilSaved(KeptContactEdit edit, QCoro::Task<Contact> save)
{
    QPointer self(this);
    // Each send gets its own key, so two saves of one contact can be under way together: when save
    // 7 ends, it removes its own entry and leaves that of save 8.
    const quint64 number = ++m_editsSent;
    m_editsOut.insert(number, edit);
    // Runs on success and on failure alike, since in both cases the save is no longer under way.
    const auto settle = qScopeGuard([self, number] {
        if (self)
            self->m_editsOut.remove(number);
    });
    Contact contact = co_await std::move(save);
    // Reached on success alone: a failed save throws above, so a record kept from an earlier run
    // stays available.
    if (self)
        self->forgetKeptEdit(edit);
    co_return contact;
}

void ContactsStore::setKeptEdits(std::shared_ptr<const KeptRecords<KeptContactEdit>> kept)
{
    m_kept = std::move(kept);
}

std::optional<KeptContactEdit> ContactsStore::keptEdit(const QString &contactId) const
{
    const std::optional<KeptOwner> owner = KeptOwner::of(m_session);
    if (!owner || !m_kept)
        return std::nullopt;
    // One whose save is on its way again is not offered twice.
    const auto out = [this](const KeptContactEdit &edit) {
        return std::any_of(m_editsOut.cbegin(), m_editsOut.cend(),
                           [&edit](const KeptContactEdit &sent) { return sent.sameSave(edit); });
    };
    // For an empty id this gives the first kept new contact that is not being sent; its `draft_id`
    // says which draft it is.
    for (const KeptContactEdit &edit : m_kept->read(*owner))
        if (edit.contact_id == contactId && !out(edit))
            return edit;
    return std::nullopt;
}

void ContactsStore::forgetKeptEdit(const KeptContactEdit &forgotten)
{
    const std::optional<KeptOwner> owner = KeptOwner::of(m_session);
    if (!owner || !m_kept)
        return;
    // Matches by sameSave and not by equality, so a kept save of the same contact with other field
    // values is forgotten too.
    m_kept->forget(*owner, [&forgotten](const KeptContactEdit &edit) { return edit.sameSave(forgotten); });
}

int ContactsStore::keepUnsent()
{
    const std::optional<KeptOwner> owner = KeptOwner::of(m_session);
    if (!owner || !m_kept)
        return 0;
    // The newer save of a contact takes the place of the one kept before.
    return m_kept->keepBeside(*owner, m_editsOut.values(), [](const KeptContactEdit &kept, const KeptContactEdit &out) {
        return kept.sameSave(out);
    });
}

QCoro::Task<Contact> ContactsStore::rename(Contact contact, QString name)
{
    // Sends the name and revision alone, not a whole draft, and is not tracked for keeping as
    // update() is.
    JSONObject body{{QStringLiteral("revision"), contact.revision}, {QStringLiteral("name"), name}};
    co_return co_await change(u"contacts/"_qs + pathSegment(contact.id), QStringLiteral("PATCH"), std::move(body));
}

QCoro::Task<Contact> ContactsStore::addNumber(Contact contact, QString number, std::optional<QString> label)
{
    JSONObject body{{QStringLiteral("revision"), contact.revision},
                    {QStringLiteral("number"), number},
                    {QStringLiteral("label"), label ? JSONValue(*label) : JSONValue()}};
    co_return co_await change(u"contacts/"_qs + pathSegment(contact.id) + u"/numbers"_qs, QStringLiteral("POST"),
                              std::move(body));
}

QCoro::Task<Contact> ContactsStore::change(QString path, QString method, JSONObject body)
{
    QPointer self(this);
    QPointer<QuorvelSession> session = m_session;
    if (!session)
        throw APIError::sessionExpired();
    const quint64 epoch = m_epoch;
    std::exception_ptr failure;
    try {
        Contact contact = co_await changeRequest(session, std::move(path), std::move(method), std::move(body));
        if (self && self->current(epoch)) {
            remember(contact);
            backgroundRefresh();
        }
        co_return contact;
    } catch (...) {
        // C++ does not allow co_await inside a catch block, so the error is carried out and
        // handled below.
        failure = std::current_exception();
    }
    // Waits for the list to take in the refusal before rethrowing, so the caller sees the error
    // with the contacts already brought up to date.
    if (self)
        co_await absorbRefusal(failure, epoch);
    std::rethrow_exception(failure);
}

QCoro::Task<Contact> ContactsStore::changeRequest(QPointer<QuorvelSession> session, QString path, QString method,
                                                  JSONObject body)
{
    QPointer self(this);
    // Signals at the first start and the last end: two overlapping changes count 1, 2, 1, 0 and
    // signal twice. Callers must have checked `session` for null.
    if (++m_changesRunning == 1)
        Q_EMIT changingChanged();
    const auto settle = qScopeGuard([self] {
        if (self && --self->m_changesRunning == 0)
            Q_EMIT self->changingChanged();
    });
    co_return co_await session->tenantRequest<Contact>(std::move(path), std::move(method), std::move(body));
}

QCoro::Task<> ContactsStore::absorbRefusal(std::exception_ptr error, quint64 epoch)
{
    QPointer self(this);
    if (!current(epoch))
        co_return;
    const ContactRefusal refusal = ContactRefusal::from(error);
    // A refusal may carry the contact as it now stands, which replaces the copy in the list.
    if (refusal.current)
        remember(*refusal.current);
    try {
        std::rethrow_exception(error);
    } catch (const APIError &failure) {
        // Only a 404 goes on to a full read: the contact is gone and the refusal alone does not
        // correct the list.
        if (failure.status() != 404)
            co_return;
    } catch (...) {
        co_return;
    }
    co_await refresh();
}

} // namespace ostrane
