/*
 * Renames one shared contact, working from two copies taken when the sheet gets its store and
 * contact id. m_original stays fixed and supplies the title, the unchanged-name test and the name
 * Undo puts back; m_base is the contact the rename is sent against and can be replaced after a
 * refusal. save() starts send() and leaves its end to finishSave(), with callbacks for success and
 * failure.
 */
#include "people/naming/RenameSheetState.h"

#include "contacts/records/ContactRefusal.h"
#include "contacts/records/ContactWords.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/core/TextCharacters.h"
#include "people/saving/SheetSave.h"

namespace ostrane {

namespace {

/// The Undo of a rename: the former name, against the revision the rename returned.
MacToasts::UndoAction undoRename(QPointer<ContactsStore> contacts, QPointer<MacToasts> toasts, Contact renamed,
                                 QString former)
{
    return [contacts = std::move(contacts), toasts = std::move(toasts), renamed = std::move(renamed),
            former = std::move(former)]() -> QCoro::Task<> {
        if (!contacts)
            co_return;
        // The failure is carried out of the handler so that one place below decides on the toast.
        // Success and a failure without words both give an empty text and stay silent.
        std::exception_ptr failure;
        try {
            co_await contacts->rename(renamed, former);
        } catch (...) {
            failure = std::current_exception();
        }
        const QString text = failure ? ContactWords::problemText(failure) : QString();
        if (toasts && !text.isEmpty())
            toasts->show(text, true);
    };
}

} // namespace

RenameSheetState::RenameSheetState(QObject *parent)
    : QObject(parent)
{
}

void RenameSheetState::setContacts(ContactsStore *contacts)
{
    if (m_contacts == contacts)
        return;
    // Store and id may arrive in either order: take() runs after each and does nothing until both
    // are there.
    m_contacts = contacts;
    take();
    Q_EMIT inputsChanged();
}

void RenameSheetState::setContactId(const QString &id)
{
    if (m_contactId == id)
        return;
    m_contactId = id;
    take();
    Q_EMIT inputsChanged();
}

void RenameSheetState::take()
{
    // The sheet keeps the contact it opened on for its whole life.
    if (m_original || !m_contacts || m_contactId.isEmpty())
        return;
    // When the store does not know the id, m_original stays empty, canSave() stays false, and a
    // later change of store or id tries again.
    m_original = m_contacts->contactWithID(m_contactId);
    m_base = m_original;
    if (m_original)
        m_name = m_original->name;
    Q_EMIT stateChanged();
}

QString RenameSheetState::title() const
{
    return u"Rename "_qs + (m_original ? m_original->name : QString());
}

QString RenameSheetState::note() const
{
    const std::optional<QuorvelUser> user = m_session ? m_session->user() : std::nullopt;
    return u"One contact has one name. It changes on past calls too, for "_qs + ContactWords::audience(user) + u"."_qs;
}

void RenameSheetState::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT stateChanged();
}

bool RenameSheetState::canSave() const
{
    if (m_saving || !m_original)
        return false;
    const QString trimmed = trimmedBlanks(m_name).toString();
    // Blanks around the name do not count as a change: with "Acme" saved, "Acme " is trimmed to
    // "Acme" and cannot be saved.
    return !trimmed.isEmpty() && trimmed != m_original->name;
}

void RenameSheetState::save()
{
    if (!canSave())
        return;
    m_saving = true;
    Q_EMIT stateChanged();
    const auto failed = [this](const std::exception_ptr &failure) {
        m_failure = ContactWords::problemText(failure);
        // A second try goes against the contact as the server holds it now, not the stale copy.
        const ContactRefusal refusal = ContactRefusal::from(failure);
        // Both tests are needed: a refusal may lack the current contact, and other failures, such
        // as a lost connection, say nothing new about it. m_base then stays as it was.
        if (refusal.isStale() && refusal.current)
            m_base = refusal.current;
    };
    detach(finishSave(
        this, &RenameSheetState::m_saving, send(), [this] { Q_EMIT done(); }, failed));
}

QCoro::Task<> RenameSheetState::send()
{
    QPointer self(this);
    QPointer<ContactsStore> contacts = m_contacts;
    QPointer<MacToasts> toasts = m_toasts;
    // m_base can be read without a test because take() fills it together with m_original, and
    // canSave() has required m_original.
    const Contact base = *m_base;
    const QString former = m_original->name;
    const QString sent = trimmedBlanks(m_name).toString();
    // canSave() does not look at the store, so one that has gone away is caught here and reported
    // as a failure.
    if (!contacts)
        throw ValidationError(u"Contacts aren’t available right now."_qs);
    const Contact renamed = co_await contacts->rename(base, sent);
    // The toast names what the field holds now, which is what was sent unless it was edited.
    const QString shown = self ? trimmedBlanks(m_name).toString() : sent;
    // Undo needs the contact the rename returned, since `base` carries the state from before it.
    if (toasts)
        toasts->show(ContactWords::aroundName(u"Renamed to "_qs, shown), false,
                     undoRename(contacts, toasts, renamed, former));
}

} // namespace ostrane
