/*
 * Connects the voicemail screen to its stores. follow() subscribes to the voicemail store, the
 * contacts and the address book; their signals lead to rebuild(), which regroups the visible
 * messages into the days model and tells QML to read the derived properties again. Row actions
 * take a message id, look the message up afresh and do nothing when it is gone. Objects set from
 * outside are held by QPointer and may vanish at any time, while the player, the days model and
 * the fallback store are children of this object.
 */
#include "mailbox/screen/VoicemailScreenState.h"

#include "coordinator/CallBack.h"
#include "foundation/core/Detach.h"
#include "foundation/links/MediaSource.h"
#include "foundation/session/QuorvelSession.h"
#include "mailbox/list/VoicemailDays.h"
#include "ui/toasts/MacToasts.h"
#include "voicemail/words/VoicemailWords.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace ostrane {

VoicemailScreenState::VoicemailScreenState(QObject *parent)
    : QObject(parent)
    , m_player(new VoicemailPlayer(this))
    , m_days(new VoicemailDaysModel(this))
{
}

VoicemailScreenState::~VoicemailScreenState()
{
    // Ends the connections before the members are destroyed, so no signal can run rebuild() on a
    // partly destroyed object.
    for (const QMetaObject::Connection &connection : std::as_const(m_following))
        disconnect(connection);
}

void VoicemailScreenState::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT objectsChanged();
}

void VoicemailScreenState::setToasts(MacToasts *toasts)
{
    if (m_toasts == toasts)
        return;
    m_toasts = toasts;
    Q_EMIT objectsChanged();
}

void VoicemailScreenState::setShell(MacShell *shell)
{
    if (m_shell == shell)
        return;
    m_shell = shell;
    Q_EMIT objectsChanged();
}

void VoicemailScreenState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (m_coordinator == coordinator)
        return;
    m_coordinator = coordinator;
    Q_EMIT objectsChanged();
}

void VoicemailScreenState::setContacts(ContactsStore *contacts)
{
    if (m_contacts == contacts)
        return;
    m_contacts = contacts;
    // Contacts, address book and store are sources of the rows, so replacing one means subscribing
    // anew. The other setters only announce the change.
    follow();
    Q_EMIT objectsChanged();
}

void VoicemailScreenState::setDevice(DeviceContacts *device)
{
    if (m_device == device)
        return;
    m_device = device;
    follow();
    Q_EMIT objectsChanged();
}

VoicemailStore *VoicemailScreenState::store() const
{
    // m_store turns null when the given store is destroyed, and the screen's own store takes over.
    // The result is null while neither exists, as before the first follow().
    return m_store ? m_store.data() : m_ownStore;
}

void VoicemailScreenState::setStore(VoicemailStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    follow();
    Q_EMIT objectsChanged();
}

void VoicemailScreenState::setBlocking(const QString &number)
{
    if (m_blocking == number)
        return;
    m_blocking = number;
    Q_EMIT blockingChanged();
}

void VoicemailScreenState::follow()
{
    // Drops the old subscriptions first; otherwise a second follow() would make each signal
    // rebuild twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_following))
        disconnect(connection);
    m_following.clear();
    // The own store is made at most once and then kept, even if a store is set later.
    if (!m_store && !m_ownStore)
        m_ownStore = new VoicemailStore({}, this);
    VoicemailStore *store = this->store();
    const auto rebuildOn = [this](const auto *sender, auto signal) {
        m_following.append(connect(sender, signal, this, &VoicemailScreenState::rebuild));
    };
    rebuildOn(store, &VoicemailStore::messagesChanged);
    rebuildOn(store, &VoicemailStore::inboxesChanged);
    rebuildOn(store, &VoicemailStore::inboxChanged);
    rebuildOn(store, &VoicemailStore::zoneChanged);
    // Loading and error alter the note rather than the rows, but rebuild() is also what emits
    // noteChanged.
    rebuildOn(store, &VoicemailStore::loadingChanged);
    rebuildOn(store, &VoicemailStore::errorChanged);
    if (m_contacts) {
        rebuildOn(m_contacts.data(), &ContactsStore::loadedChanged);
        rebuildOn(m_contacts.data(), &ContactsStore::savedChanged);
        rebuildOn(m_contacts.data(), &ContactsStore::waitingChanged);
        rebuildOn(m_contacts.data(), &ContactsStore::canEditChanged);
        // Saved names changed while the screen shows: the messages are read again.
        m_following.append(connect(m_contacts, &ContactsStore::versionChanged, this, [this] {
            if (m_started)
                reload();
        }));
    }
    if (m_device)
        rebuildOn(m_device.data(), &DeviceContacts::namesChanged);
    rebuild();
}

void VoicemailScreenState::rebuild()
{
    VoicemailStore *store = this->store();
    if (!store)
        return;
    // Day titles are relative to this moment, so they are worked out anew on each rebuild.
    VoicemailDays::Context context{.zone = store->zone(), .now = QDateTime::currentDateTimeUtc()};
    // The raw store pointer is captured only for this call; context does not outlive it.
    context.place = [store](const Voicemail &message) { return store->inboxLabel(message); };
    if (m_device)
        context.deviceNames = m_device->names();
    // Left unset until the contacts are loaded, so row() skips the contact lookup instead of
    // searching an incomplete list.
    if (m_contacts && m_contacts->loaded())
        context.contacts = m_contacts->visibleContacts();
    // Must come before the signals below: note() and hasMessages() count the rows of m_days.
    m_days->setDays(VoicemailDays::group(store->visibleMessages(), context));
    Q_EMIT inboxesChanged();
    Q_EMIT noteChanged();
    Q_EMIT contactsStateChanged();
}

QVariantList VoicemailScreenState::inboxChoices() const
{
    // The empty value stands for all inboxes, and this choice is present even without a store.
    QVariantList choices{QVariantMap{{u"value"_qs, QString()}, {u"title"_qs, u"All inboxes"_qs}}};
    if (const VoicemailStore *store = this->store())
        for (const VoicemailInbox &inbox : store->inboxes())
            choices.append(QVariantMap{{u"value"_qs, inbox.id}, {u"title"_qs, inbox.label()}});
    return choices;
}

bool VoicemailScreenState::showsPicker() const
{
    return store() && store()->inboxes().size() >= 2;
}

VoicemailScreenState::Note VoicemailScreenState::note() const
{
    const VoicemailStore *store = this->store();
    if (!store)
        return Note::None;
    // The order decides which note wins: an error hides the others, even over listed messages.
    // Reloading with five messages shown passes the loading test, since messages() is not empty,
    // and ends at None.
    if (store->error())
        return Note::Error;
    if (store->loading() && store->messages().isEmpty())
        return Note::Loading;
    if (m_days->rowCount() == 0)
        return Note::Empty;
    return Note::None;
}

QString VoicemailScreenState::errorText() const
{
    return store() ? store()->errorText() : QString();
}

bool VoicemailScreenState::hasMessages() const
{
    return m_days->rowCount() > 0;
}

void VoicemailScreenState::start()
{
    // With no store set, nothing has called follow() yet unless contacts or device were set.
    // Without it store() would be null and reload() would do nothing.
    if (!m_store && !m_ownStore)
        follow();
    m_started = true;
    reload();
    if (m_contacts && !m_contacts->loaded())
        detach(m_contacts->refresh());
}

void VoicemailScreenState::stop()
{
    // From here on a contacts version change no longer triggers a reload.
    m_started = false;
    m_player->stop();
    if (VoicemailStore *store = this->store())
        store->sendWaitingDeletes();
    if (m_contacts)
        m_contacts->sendWaitingRemoval();
}

void VoicemailScreenState::reload()
{
    if (VoicemailStore *store = this->store())
        detach(store->load(m_session));
}

void VoicemailScreenState::chooseInbox(const QString &inbox) const
{
    if (VoicemailStore *store = this->store())
        store->setInbox(inbox);
}

std::optional<Voicemail> VoicemailScreenState::message(const QString &messageId) const
{
    // Searches all messages of the store, not just the visible ones, and returns a copy that stays
    // valid when the store's list changes.
    if (const VoicemailStore *store = this->store())
        for (const Voicemail &message : store->messages())
            if (message.id == messageId)
                return message;
    return std::nullopt;
}

VoicemailStore::Notice VoicemailScreenState::notice() const
{
    // Captures a copy of the QPointer and not this, so the notice may be called after the screen
    // is gone. If the toasts are gone too, the text and its undo are dropped.
    return [toasts = m_toasts](const QString &text, bool isError, std::function<QCoro::Task<>()> undo) {
        if (toasts)
            toasts->show(text, isError, std::move(undo));
    };
}

void VoicemailScreenState::play(const QString &messageId)
{
    const std::optional<Voicemail> found = message(messageId);
    if (!found)
        return;
    detach(m_player->play(found->id, MediaSource::voicemail(found->voicemail_box_id, found->id), m_session, m_toasts));
}

void VoicemailScreenState::mark(const QString &messageId)
{
    // The message's present state is the wanted "heard" value: a new one passes true, a heard one
    // false.
    if (const std::optional<Voicemail> found = message(messageId))
        detach(store()->mark(*found, VoicemailWords::isNew(*found), notice()));
}

void VoicemailScreenState::callBack(const QString &messageId)
{
    const std::optional<Voicemail> found = message(messageId);
    if (!found)
        return;
    const std::optional<QString> number = VoicemailDays::callableNumber(*found);
    if (!number)
        return;
    // The address book's name wins, then the caller ID name, then an empty string.
    std::optional<QString> name = m_device ? m_device->nameForNumber(*number) : std::nullopt;
    if (!name)
        name = found->caller_id_name;
    ostrane::callBack(m_coordinator, *number, name.value_or(QString()));
}

void VoicemailScreenState::deleteMessage(const QString &messageId)
{
    const std::optional<Voicemail> found = message(messageId);
    if (!found)
        return;
    if (m_player->playingID() == messageId)
        m_player->stop();
    store()->deleteMessage(*found, notice());
}

void VoicemailScreenState::openContact(const QString &contactId)
{
    if (m_shell && !contactId.isEmpty())
        m_shell->showContact(contactId);
}

void VoicemailScreenState::requestNaming(const QString &messageId, Naming naming)
{
    const std::optional<Voicemail> found = message(messageId);
    if (!found)
        return;
    const std::optional<QString> number = VoicemailDays::callableNumber(*found);
    if (!number)
        return;
    QString contactId;
    // Rename and Remove act on an existing contact, so once the contacts are loaded, a number that
    // none of them holds ends the request without a signal. Name skips the lookup and sends an
    // empty contactId.
    if (naming != Naming::Name && m_contacts && m_contacts->loaded()) {
        // Contacts alone are enough here, because only savedContactId is taken from the row.
        const VoicemailDays::Context context{.contacts = m_contacts->visibleContacts()};
        contactId = VoicemailDays::row(*found, context).savedContactId;
        if (contactId.isEmpty())
            return;
    }
    Q_EMIT callerNamingRequested(naming, *number, found->caller_id_name.value_or(QString()), contactId);
}

} // namespace ostrane
