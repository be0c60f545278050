/*
 * Finds the shared contact saved for one caller's number and turns it into the texts, the open
 * sheet and the removal question a screen shows. A new store, a store signal or a new number runs
 * reread(), which replaces m_contact, and the getters build their text from that copy when asked.
 * Opening the rename sheet or the removal question copies m_contact again, so either one stays on
 * the contact it began with while later lookups move on. A removal goes through askRemove() and
 * confirmRemove(), which leaves the contact's change to the store's scheduled removal.
 */
#include "people/naming/CallerNamingState.h"

#include "contacts/records/ContactLookup.h"
#include "contacts/records/ContactWords.h"
#include "contacts/store/ContactRemoval.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Follow.h"
#include "foundation/core/JoinedLine.h"
#include "foundation/core/TextCharacters.h"
#include "foundation/phone/PhoneNumbers.h"
#include "history/words/CallWords.h"
#include "people/toasts/RemovalToasts.h"
#include "ui/toasts/ToastFailures.h"

#include <QCoro/QCoroTask>

namespace ostrane {

CallerNamingState::CallerNamingState(QObject *parent)
    : QObject(parent)
{
}

void CallerNamingState::setContacts(ContactsStore *contacts)
{
    // Visible covers the saved list and the removals; the flags come with their own signals.
    if (!follow(m_contacts, contacts, this, &CallerNamingState::reread, &ContactsStore::visibleChanged,
                &ContactsStore::loadedChanged, &ContactsStore::canEditChanged))
        return;
    Q_EMIT inputsChanged();
    reread();
}

void CallerNamingState::setNumber(const QString &number)
{
    if (m_number == number)
        return;
    m_number = number;
    Q_EMIT inputsChanged();
    reread();
}

void CallerNamingState::setCallerID(const QString &callerID)
{
    if (m_callerID == callerID)
        return;
    m_callerID = callerID;
    Q_EMIT inputsChanged();
}

void CallerNamingState::reread()
{
    // Before the store has loaded, the result is none without a lookup, so `found` is false until
    // both the list is in and the number matches. `loaded` tells the two cases apart.
    m_contact =
        m_contacts && m_contacts->loaded() ? contactForNumber(m_contacts->visibleContacts(), m_number) : std::nullopt;
    Q_EMIT changed();
}

QStringList CallerNamingState::contactParts() const
{
    if (!m_contact)
        return {};
    const qsizetype count = m_contact->numbers.size();
    // Three numbers give "Shared contact" and "3 numbers"; the joining and the separator are left
    // to JoinedLine, so the one-line text and the wrapped pieces come from the same parts.
    return {u"Shared contact"_qs, count == 1 ? u"1 number"_qs : QString::number(count) + u" numbers"_qs};
}

QString CallerNamingState::contactLine() const
{
    return JoinedLine::join(contactParts());
}

QStringList CallerNamingState::contactPieces() const
{
    return JoinedLine::pieces(contactParts());
}

QString CallerNamingState::renameNote() const
{
    if (!m_contact)
        return {};
    const qsizetype count = m_contact->numbers.size();
    // Below two rather than exactly one, so a contact without any numbers takes the singular
    // wording too.
    if (count < 2)
        return u"Renaming changes the name on every call from this number."_qs;
    return u"Renaming changes the name for all "_qs + QString::number(count) + u" numbers on "_qs + m_contact->name
        + u"."_qs;
}

QString CallerNamingState::usableCallerName(const QString &callerID)
{
    const QString tidied = CallWords::titleCase(trimmedBlanks(callerID).toString());
    // An empty result means "no usable name" to callerIDLine() and to the naming sheet's prefill,
    // so blanks or digits alone never reach the user as a name.
    return hasLetter(tidied) ? tidied : QString();
}

QString CallerNamingState::callerIDLine() const
{
    const QString name = usableCallerName(m_callerID);
    if (name.isEmpty())
        return u"Caller ID had no usable name for this number."_qs;
    return u"Until it’s named, calls show the caller ID “"_qs + name + u"”."_qs;
}

QString CallerNamingState::naming() const
{
    // At most one of m_renaming and m_namingNumber is set, because nameNumber() and rename() each
    // clear the other. A contact with id "42" gives "rename-42".
    if (m_renaming)
        return u"rename-"_qs + m_renaming->id;
    return m_namingNumber ? u"name"_qs : QString();
}

QString CallerNamingState::removeMessage() const
{
    if (!m_removing)
        return {};
    // The count comes from the copy the question was opened on, and removeButton() makes the same
    // test, so the message and the button agree on whether the contact is deleted.
    if (m_removing->numbers.size() < 2) {
        const std::optional<QuorvelUser> user = m_session ? m_session->user() : std::nullopt;
        return m_removing->name + u" has only this number, so the contact is deleted for "_qs
            + ContactWords::audience(user) + u". Calls stay and show caller ID."_qs;
    }
    return formatPhoneNumber(m_number) + u" comes off "_qs + m_removing->name
        + u". Its other numbers keep the name."_qs;
}

QString CallerNamingState::removeButton() const
{
    if (!m_removing)
        return {};
    return m_removing->numbers.size() < 2 ? u"Delete Contact"_qs : u"Remove"_qs;
}

void CallerNamingState::start()
{
    // Nobody waits for the refresh here: its outcome arrives through the store signals that
    // setContacts() connects to reread().
    if (m_contacts && !m_contacts->loaded())
        detach(m_contacts->refresh());
}

void CallerNamingState::nameNumber()
{
    // A number that already has a contact is left to rename(), so this path cannot open a second
    // contact for it.
    if (!canEdit() || m_contact)
        return;
    m_renaming.reset();
    m_namingNumber = true;
    Q_EMIT namingChanged();
}

void CallerNamingState::rename()
{
    if (!canEdit() || !m_contact)
        return;
    m_namingNumber = false;
    m_renaming = m_contact;
    Q_EMIT namingChanged();
}

void CallerNamingState::closeNaming()
{
    if (!m_namingNumber && !m_renaming)
        return;
    m_namingNumber = false;
    m_renaming.reset();
    Q_EMIT namingChanged();
}

void CallerNamingState::askRemove()
{
    if (!canEdit() || !m_contact)
        return;
    m_removing = m_contact;
    Q_EMIT removingChanged();
}

void CallerNamingState::closeRemove()
{
    if (!m_removing)
        return;
    m_removing.reset();
    Q_EMIT removingChanged();
}

void CallerNamingState::confirmRemove()
{
    // Copied first, because closeRemove() empties m_removing. Closing before the work also means a
    // second press finds no contact and does nothing.
    const std::optional<Contact> contact = m_removing;
    closeRemove();
    if (!contact || !m_contacts)
        return;
    // The entry is looked up by the number held now, in the contact as it was when the question
    // opened. Without a match nothing is scheduled and no toast appears.
    const std::optional<Contact::Number> entry = entryForNumber(*contact, m_number);
    if (!entry)
        return;
    // Taking off the only number deletes the contact on the server; the list drops it at once.
    m_contacts->scheduleRemoval(ContactRemoval::removingNumber(*contact, *entry), toastFailures(m_toasts));
    // The removal is already scheduled at this point; without toasts it still runs, just with no
    // message or Undo offer.
    if (!m_toasts)
        return;
    const QString message = contact->numbers.size() == 1 ? contact->name + u" deleted."_qs
                                                         : ContactWords::aroundName(u"Removed from "_qs, contact->name);
    m_toasts->show(message, false, RemovalToasts::undo(m_contacts, m_toasts));
}

} // namespace ostrane
