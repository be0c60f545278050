/*
 * Keeps a contact list in step with a store, a search text and a chosen contact. A change of the
 * store's list enters at reread, which takes a new snapshot, builds the search from it and goes on
 * to refilter; a new query enters at refilter directly. From there the list model is updated
 * first, then the shown contact, the row announcement and the texts. A session has to be set
 * before start if start is to make a store of its own.
 */
#include "people/screen/ContactsScreenState.h"

#include "contacts/store/ContactsStore.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"
#include "foundation/session/QuorvelSession.h"
#include "people/stale/StaleNotices.h"
#include "shell/state/MacShell.h"
#include "ui/toasts/MacToasts.h"

#include <algorithm>

namespace ostrane {

ContactsScreenState::ContactsScreenState(QObject *parent)
    : QObject(parent)
    , m_list(new ContactListModel(this))
    , m_visible(std::make_shared<const QList<Contact>>())
{
}

ContactsScreenState::~ContactsScreenState()
{
    // Members are destroyed in reverse order of declaration, so m_visible and m_search are gone
    // before m_ownStore. A signal from the store at that point would run reread on them.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
}

void ContactsScreenState::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT inputsChanged();
    // sharedTitle depends on the session's user, so it has to be read again.
    Q_EMIT textsChanged();
}

void ContactsScreenState::setShell(MacShell *shell)
{
    if (m_shell == shell)
        return;
    m_shell = shell;
    if (shell)
        connect(shell, &MacShell::contactRequestChanged, this, &ContactsScreenState::takeRequest);
    Q_EMIT inputsChanged();
}

void ContactsScreenState::setToasts(MacToasts *toasts)
{
    if (m_toasts == toasts)
        return;
    m_toasts = toasts;
    Q_EMIT inputsChanged();
}

void ContactsScreenState::setContacts(ContactsStore *contacts)
{
    if (m_contacts == contacts)
        return;
    m_contacts = contacts;
    follow();
    Q_EMIT inputsChanged();
}

void ContactsScreenState::follow()
{
    // The former store is cut off first, so that it can't drive the screen any more. Without a new
    // store the reread still runs and empties the list.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (m_contacts) {
        m_connections << connect(m_contacts, &ContactsStore::visibleChanged, this, &ContactsScreenState::reread);
        // These signals leave the contacts as they are, so they are passed on as textsChanged
        // without another search.
        for (const auto signal :
             {&ContactsStore::loadedChanged, &ContactsStore::refreshErrorChanged, &ContactsStore::offlineChanged,
              &ContactsStore::savedAtChanged, &ContactsStore::canEditChanged})
            m_connections << connect(m_contacts, signal, this, &ContactsScreenState::textsChanged);
    }
    reread();
}

void ContactsScreenState::setQuery(const QString &query)
{
    if (!assignIfChanged(m_query, query))
        return;
    Q_EMIT queryChanged();
    refilter();
}

void ContactsScreenState::reread()
{
    // A new list is made rather than the old one changed, because the model's rows point into the
    // old one until show() hands over the new. The search is built from the same snapshot so that
    // its matches fit it.
    m_visible = std::make_shared<const QList<Contact>>(m_contacts ? m_contacts->visibleContacts() : QList<Contact>());
    m_search = ContactSearch(*m_visible);
    refilter();
}

void ContactsScreenState::refilter()
{
    m_list->show(m_visible, m_search.matches(Contact::Query::from(m_query)));
    updateShown();
    announceChosenRow();
    Q_EMIT textsChanged();
}

void ContactsScreenState::updateShown()
{
    // Looks in the whole snapshot, not in the filtered rows: a query that hides the chosen
    // contact's row leaves its pane open, while its removal from the store empties the id.
    if (assignIfChanged(m_shownContactId, chosenExists() ? m_chosenId : QString()))
        Q_EMIT shownContactIdChanged();
}

void ContactsScreenState::announceChosenRow()
{
    if (!m_chosenRowDue)
        return;
    const int row = m_list->rowOf(m_chosenId);
    // The flag stays up while the row is not listed, so a later refilter tries again. It is
    // lowered before the signal, so a handler that leads back here announces nothing twice.
    if (row < 0)
        return;
    m_chosenRowDue = false;
    Q_EMIT chosenRowListed(row);
}

bool ContactsScreenState::chosenExists() const
{
    return std::any_of(m_visible->cbegin(), m_visible->cend(),
                       [this](const Contact &contact) { return contact.id == m_chosenId; });
}

QString ContactsScreenState::sharedTitle() const
{
    const QuorvelUser *user = signedInUser(m_session);
    const bool business = user && user->tenant.kind == AccountKind::business;
    return business ? u"Company contacts"_qs : u"Household contacts"_qs;
}

bool ContactsScreenState::failedFirstLoad() const
{
    // A refresh that fails after an earlier load doesn't count: the contacts stay listed and
    // bannerText tells of it.
    return m_contacts && !m_contacts->loaded() && m_contacts->refreshError();
}

QString ContactsScreenState::statusText() const
{
    if (!m_contacts)
        return {};
    // Tested before the loading text, because loaded() is false in both cases. In the same way the
    // empty store comes before the empty search result, as both leave the model without rows.
    if (failedFirstLoad())
        return u"Contacts couldn’t be loaded. "_qs + *m_contacts->refreshError();
    if (!m_contacts->loaded())
        return u"Loading contacts…"_qs;
    if (m_visible->isEmpty())
        return u"No shared contacts yet."_qs;
    if (m_list->rowCount() == 0)
        return u"None match."_qs;
    return {};
}

QString ContactsScreenState::bannerText() const
{
    return m_contacts ? StaleNotices::listBanner(*m_contacts) : QString();
}

bool ContactsScreenState::canAdd() const
{
    return m_contacts && m_contacts->canEdit();
}

void ContactsScreenState::start()
{
    // Comes before retry, which needs a store to refresh. On a second start m_contacts is still
    // set, so the same store is kept.
    if (!m_contacts && m_session) {
        m_ownStore = std::make_unique<ContactsStore>(m_session);
        setContacts(m_ownStore.get());
    }
    takeRequest();
    retry();
}

void ContactsScreenState::stop()
{
    if (m_contacts)
        m_contacts->sendWaitingRemoval();
}

void ContactsScreenState::choose(const QString &contactId)
{
    // Choosing the same contact again does nothing, so its row is not announced a second time.
    if (assignIfChanged(m_chosenId, contactId)) {
        m_chosenRowDue = !contactId.isEmpty();
        Q_EMIT chosenIdChanged();
        updateShown();
        Q_EMIT textsChanged();
        announceChosenRow();
    }
}

void ContactsScreenState::retry()
{
    if (m_contacts)
        detach(m_contacts->refresh());
}

void ContactsScreenState::takeRequest()
{
    // Called from start as well as by the shell's signal, since a request made before this object
    // was connected is still waiting in the shell.
    if (m_shell && m_shell->contactRequest())
        choose(m_shell->contactRequest()->id);
}

} // namespace ostrane
