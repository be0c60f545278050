/*
 * Saves a caller's number either as a new shared contact or onto an existing one, depending on
 * m_way. The setters store a field and emit stateChanged() or inputsChanged(), from which the
 * list, the note and canSave() are worked out again. save() raises m_saving and starts send(),
 * whose end is handed to finishSave() with one callback for success and one for failure. The
 * chosen contact is kept by id alone, and joinNote(), canSave() and send() each ask the store for
 * it afresh.
 */
#include "people/naming/NameNumberSheetState.h"

#include "contacts/records/ContactDraft.h"
#include "contacts/records/ContactLookup.h"
#include "contacts/records/ContactSearch.h"
#include "contacts/records/ContactWords.h"
#include "contacts/store/ContactRemoval.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/core/Follow.h"
#include "foundation/core/TextCharacters.h"
#include "foundation/phone/PhoneNumbers.h"
#include "people/naming/CallerNamingState.h"
#include "people/saving/SheetSave.h"
#include "people/toasts/RemovalToasts.h"
#include "ui/toasts/ToastFailures.h"

#include <QVariantMap>

namespace ostrane {

namespace {

/// The Undo of an addition: the number comes off the contact the server returned at once,
/// without an undo window. The number is found by its international form, so the server may
/// have written it differently from the call record.
MacToasts::UndoAction undoAddition(QPointer<ContactsStore> contacts, QPointer<MacToasts> toasts, Contact added,
                                   QString number)
{
    return [contacts = std::move(contacts), toasts = std::move(toasts), added = std::move(added),
            number = std::move(number)]() -> QCoro::Task<> {
        // A number without an international form stops here. Otherwise the empty result would
        // equal that of another unreadable entry below, and the wrong number would come off.
        const std::optional<QString> wanted = normalizedNumber(number);
        if (!contacts || !wanted)
            co_return;
        for (const Contact::Number &entry : added.numbers) {
            // The addition passed no separate extension, so an entry that has one is a different
            // line even when its main number is the same.
            if (entry.extension || normalizedNumber(entry.number) != wanted)
                continue;
            // The removal has to be waiting before sendWaitingRemoval() can send it, so these two
            // calls keep this order.
            contacts->scheduleRemoval(ContactRemoval::removingNumber(added, entry), toastFailures(toasts));
            contacts->sendWaitingRemoval();
            co_return;
        }
    };
}

} // namespace

NameNumberSheetState::NameNumberSheetState(QObject *parent)
    : QObject(parent)
    , m_candidates(new ContactChoiceModel(this))
{
}

void NameNumberSheetState::setContacts(ContactsStore *contacts)
{
    // The followed signal also emits stateChanged(), since a contact vanishing from the store can
    // change joinNote() and canSave() with no input from the user.
    if (!follow(
            m_contacts, contacts, this,
            [this] {
                relist();
                Q_EMIT stateChanged();
            },
            &ContactsStore::visibleChanged))
        return;
    relist();
    Q_EMIT inputsChanged();
    Q_EMIT stateChanged();
}

void NameNumberSheetState::setNumber(const QString &number)
{
    if (m_number == number)
        return;
    m_number = number;
    Q_EMIT inputsChanged();
    Q_EMIT stateChanged();
}

void NameNumberSheetState::setCallerID(const QString &callerID)
{
    if (m_callerID == callerID)
        return;
    m_callerID = callerID;
    // A name already in the field is never overwritten.
    if (m_name.isEmpty())
        m_name = CallerNamingState::usableCallerName(callerID);
    Q_EMIT inputsChanged();
    Q_EMIT stateChanged();
}

QString NameNumberSheetState::numberText() const
{
    return formatPhoneNumber(m_number);
}

QString NameNumberSheetState::audienceNote() const
{
    const std::optional<QuorvelUser> user = m_session ? m_session->user() : std::nullopt;
    return u"Saved as a shared contact for "_qs + ContactWords::audience(user)
        + u". The name replaces caller ID on this number’s past and future calls."_qs;
}

void NameNumberSheetState::setWay(const QString &way)
{
    // Unknown values are dropped, so m_way is one of the two constants. canSave() and send() rely
    // on this: they test for kAddWay and treat the rest as a new contact.
    if (m_way == way || (way != kNewWay && way != kAddWay))
        return;
    m_way = way;
    Q_EMIT stateChanged();
}

void NameNumberSheetState::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT stateChanged();
}

void NameNumberSheetState::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    Q_EMIT stateChanged();
}

QVariantList NameNumberSheetState::labelChoices()
{
    // The empty value stands for "No label"; send() turns it into an absent label instead of
    // sending an empty text.
    QVariantList choices{QVariantMap{{u"value"_qs, QString()}, {u"title"_qs, u"No label"_qs}}};
    for (const QString &label : {u"Mobile"_qs, u"Work"_qs, u"Main"_qs, u"Home"_qs, u"Billing"_qs, u"Other"_qs})
        choices.append(QVariantMap{{u"value"_qs, label}, {u"title"_qs, label}});
    return choices;
}

void NameNumberSheetState::setFind(const QString &find)
{
    if (m_find == find)
        return;
    m_find = find;
    relist();
    Q_EMIT stateChanged();
}

void NameNumberSheetState::relist()
{
    QList<Contact> shown;
    if (m_contacts) {
        const QList<Contact> visible = m_contacts->visibleContacts();
        // The matches are positions in `visible`, so the search and the reading must use this same
        // copy of the list.
        for (const qsizetype at : ContactSearch(visible).matches(Contact::Query::from(m_find)))
            shown.append(visible.at(at));
    }
    // The choice is passed along even when the search hides its row: narrowing the list does not
    // clear m_target, and saving still goes to that contact.
    m_candidates->show(shown, m_target);
}

void NameNumberSheetState::choose(const QString &contactId)
{
    if (m_target == contactId)
        return;
    m_target = contactId;
    relist();
    Q_EMIT stateChanged();
}

QString NameNumberSheetState::joinNote() const
{
    // A chosen contact that has left the store gives the same prompt as no choice at all, in step
    // with canSave() turning false.
    const std::optional<Contact> chosen =
        m_contacts && !m_target.isEmpty() ? m_contacts->contactWithID(m_target) : std::nullopt;
    if (!chosen)
        return u"Choose the contact this number belongs to."_qs;
    return numberText() + u" joins "_qs + chosen->name + u". Its calls show “"_qs + chosen->name
        + u"” from now on, past calls too."_qs;
}

bool NameNumberSheetState::canSave() const
{
    if (m_saving || !m_contacts)
        return false;
    // Each way checks its own field only: a blank name does not block an addition, and a missing
    // choice does not block a new contact.
    if (m_way == kAddWay)
        return !m_target.isEmpty() && m_contacts->contactWithID(m_target).has_value();
    return !trimmedBlanks(m_name).isEmpty();
}

void NameNumberSheetState::save()
{
    if (!canSave())
        return;
    // Raised before send() is called, so a second press during the request fails canSave() and the
    // number is not sent twice.
    m_saving = true;
    m_failure.clear();
    Q_EMIT stateChanged();
    detach(finishSave(
        this, &NameNumberSheetState::m_saving, send(), [this] { Q_EMIT done(); },
        [this](const std::exception_ptr &failure) { m_failure = ContactWords::problemText(failure); }));
}

QCoro::Task<> NameNumberSheetState::send()
{
    // Everything needed after a co_await is copied into locals first. The sheet can be edited or
    // destroyed while the request runs, so no member may be read after the wait.
    QPointer<ContactsStore> contacts = m_contacts;
    QPointer<MacToasts> toasts = m_toasts;
    const QString number = m_number;
    const std::optional<QString> label = m_label.isEmpty() ? std::nullopt : std::optional(m_label);
    if (m_way == kAddWay) {
        // The chosen contact as the store holds it now, so its current revision goes.
        const std::optional<Contact> target = contacts->contactWithID(m_target);
        // Throwing sends this case down the same failure path as a refused request, so the sheet
        // stays open with a message. Returning would count as a success.
        if (!target)
            throw ValidationError(u"That contact is no longer in the list. Choose another one."_qs);
        // Undo gets the returned contact, not `target`, because the new number's entry exists only
        // in the returned one.
        const Contact added = co_await contacts->addNumber(*target, number, label);
        if (toasts)
            toasts->show(ContactWords::aroundName(u"Added to "_qs, added.name), false,
                         undoAddition(contacts, toasts, added, number));
    } else {
        ContactDraft draft = ContactDraft::withNumber(number, label);
        // canSave() has already refused a name of blanks alone, so the trimmed name is not empty
        // here.
        draft.name = trimmedBlanks(m_name).toString();
        const Contact created = co_await contacts->create(draft);
        if (toasts)
            toasts->show(created.name + u" saved for everyone."_qs, false);
    }
}

} // namespace ostrane
