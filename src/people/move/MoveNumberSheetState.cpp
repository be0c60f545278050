/*
 * Prepares and starts the move of one number from its contact to another. The store, contact id
 * and number id may be set in any order; take() waits for all three and then fixes the contact and
 * number the texts speak of. relist() rebuilds the candidates when the store, search text or
 * choice changes, and move() schedules the change with the chosen contact, then offers undo and
 * emits done().
 */
#include "people/move/MoveNumberSheetState.h"

#include "contacts/records/ContactSearch.h"
#include "contacts/records/ContactWords.h"
#include "contacts/store/ContactRemoval.h"
#include "foundation/core/Follow.h"
#include "people/toasts/RemovalToasts.h"
#include "ui/toasts/ToastFailures.h"

namespace ostrane {

MoveNumberSheetState::MoveNumberSheetState(QObject *parent)
    : QObject(parent)
    , m_candidates(new ContactChoiceModel(this))
{
}

void MoveNumberSheetState::setContacts(ContactsStore *contacts)
{
    if (!follow(m_contacts, contacts, this, &MoveNumberSheetState::relist, &ContactsStore::visibleChanged))
        return;
    take();
    relist();
    Q_EMIT inputsChanged();
}

void MoveNumberSheetState::setContactId(const QString &id)
{
    if (m_contactId == id)
        return;
    m_contactId = id;
    take();
    relist();
    Q_EMIT inputsChanged();
}

void MoveNumberSheetState::setNumberId(const QString &id)
{
    if (m_numberId == id)
        return;
    m_numberId = id;
    take();
    Q_EMIT inputsChanged();
}

void MoveNumberSheetState::take()
{
    // The sheet keeps the contact and the number as they were when it opened.
    if (m_number || !m_contacts || m_contactId.isEmpty() || m_numberId.isEmpty())
        return;
    m_contact = m_contacts->contactWithID(m_contactId);
    if (!m_contact)
        return;
    for (const Contact::Number &number : m_contact->numbers) {
        if (number.id == m_numberId)
            m_number = number;
    }
    // Contact and number are set together or not at all, so a missing number lets a later call try
    // again.
    if (!m_number)
        m_contact.reset();
}

QString MoveNumberSheetState::title() const
{
    return m_number ? u"Move "_qs + m_number->displayText() : QString();
}

QString MoveNumberSheetState::intro() const
{
    if (!m_contact)
        return {};
    return u"It keeps its label and joins the contact you choose. "_qs + m_contact->name
        + u"’s other details stay where they are."_qs;
}

QString MoveNumberSheetState::warning() const
{
    // m_contact is read below without a check, so onlyNumber() must be true only while it is set.
    if (!onlyNumber())
        return {};
    return u"This is "_qs + m_contact->name + u"’s only number, so moving it deletes "_qs + m_contact->name
        + u", with its email, company and shared notes. You can undo for a few seconds."_qs;
}

QString MoveNumberSheetState::confirmTitle() const
{
    return onlyNumber() ? u"Move and Delete "_qs + m_contact->name : u"Move Number"_qs;
}

void MoveNumberSheetState::setFind(const QString &find)
{
    if (m_find == find)
        return;
    m_find = find;
    relist();
}

void MoveNumberSheetState::relist()
{
    QList<Contact> shown;
    m_visibleCount = 0;
    if (m_contacts) {
        const QList<Contact> visible = m_contacts->visibleContacts();
        m_visibleCount = int(visible.size());
        // Without the search field nothing narrows the list.
        const Contact::Query query = Contact::Query::from(showsSearch() ? m_find : QString());
        // The contact itself is left out of the rows but stays in the count: 12 visible contacts
        // with 3 matches, itself among them, give a count of 12 and 2 rows.
        for (const qsizetype at : ContactSearch(visible).matches(query)) {
            if (visible.at(at).id != m_contactId)
                shown.append(visible.at(at));
        }
    }
    // The choice stays even when the search hides its row, so move() can still use it.
    m_candidates->show(shown, m_chosen);
    Q_EMIT listChanged();
}

void MoveNumberSheetState::choose(const QString &contactId)
{
    if (m_chosen == contactId || contactId == m_contactId)
        return;
    m_chosen = contactId;
    relist();
}

void MoveNumberSheetState::move()
{
    if (!m_contacts || !m_contact || !m_number || m_chosen.isEmpty())
        return;
    // The target is looked up again at the press, so one that is gone by then ends the move here
    // without a change.
    const std::optional<Contact> target = m_contacts->contactWithID(m_chosen);
    if (!target)
        return;
    m_contacts->scheduleRemoval(ContactRemoval::moving(*m_contact, *m_number, *target), toastFailures(m_toasts));
    QString message = ContactWords::aroundName(u"Moved to "_qs, target->name);
    const bool deletesSource = onlyNumber();
    if (deletesSource)
        message += u" "_qs + m_contact->name + u" deleted."_qs;
    if (m_toasts)
        m_toasts->show(message, false, RemovalToasts::undo(m_contacts, m_toasts));
    // moved() follows done() and is sent only when the source contact is deleted.
    Q_EMIT done();
    if (deletesSource)
        Q_EMIT moved(target->id);
}

} // namespace ostrane
