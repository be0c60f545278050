/*
 * Presents one shared contact and carries out its removals. Each reread copies the contact from
 * the store into m_contact, passes its numbers to the model and emits changed, and the getters
 * answer from that copy. A removal goes to the store through schedule, either at once or after a
 * question held in m_asking, which confirm or dismissQuestion closes.
 */
#include "people/pane/ContactPaneState.h"

#include "contacts/records/ContactWords.h"
#include "contacts/store/ContactsStore.h"
#include "foundation/core/Follow.h"
#include "foundation/phone/NumberKey.h"
#include "foundation/session/QuorvelSession.h"
#include "people/stale/StaleNotices.h"
#include "people/toasts/RemovalToasts.h"
#include "ui/toasts/MacToasts.h"
#include "ui/toasts/ToastFailures.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QRegularExpression>

namespace ostrane {

ContactPaneState::ContactPaneState(QObject *parent)
    : QObject(parent)
    , m_numbers(new ContactNumbersModel(this))
{
}

void ContactPaneState::setContacts(ContactsStore *contacts)
{
    // These signals affect the edit flags and the banner but not the contact, so they just have
    // the getters read again. A change of the visible contacts goes to reread below, which fetches
    // the record anew.
    if (!follow(m_contacts, contacts, this, &ContactPaneState::changed, &ContactsStore::canEditChanged,
                &ContactsStore::refreshErrorChanged, &ContactsStore::offlineChanged, &ContactsStore::savedAtChanged))
        return;
    if (contacts)
        connect(contacts, &ContactsStore::visibleChanged, this, &ContactPaneState::reread);
    reread();
}

void ContactPaneState::setContactId(const QString &id)
{
    if (m_contactId == id)
        return;
    m_contactId = id;
    reread();
}

void ContactPaneState::reread()
{
    // No store or an unknown id leaves no contact: exists turns false, the texts become empty and
    // the number model loses its rows.
    m_contact = m_contacts ? m_contacts->contactWithID(m_contactId) : std::nullopt;
    m_numbers->setNumbers(m_contact ? m_contact->numbers : QList<Contact::Number>());
    Q_EMIT changed();
}

QString ContactPaneState::company() const
{
    // A company equal to the name is left out, so a contact "Dentist" with the company "Dentist"
    // does not show the word twice.
    if (!m_contact || !m_contact->company || *m_contact->company == m_contact->name)
        return {};
    return *m_contact->company;
}

QString ContactPaneState::notesText() const
{
    return m_contact ? m_contact->notes.value_or(QString()).trimmed() : QString();
}

QString ContactPaneState::notesFootnote() const
{
    const std::optional<QuorvelUser> user = m_session ? m_session->user() : std::nullopt;
    return u"Visible to "_qs + ContactWords::audience(user) + u". Support can read them too."_qs;
}

QStringList ContactPaneState::dialable() const
{
    QStringList numbers;
    if (m_contact) {
        for (const Contact::Number &number : m_contact->dialableNumbers())
            numbers << number.number;
    }
    return numbers;
}

QString ContactPaneState::recentSearch() const
{
    const QStringList numbers = dialable();
    // The first number that can be called stands for the contact. With nothing but short codes the
    // search is empty.
    return numbers.isEmpty() ? QString() : numberKey(numbers.constFirst());
}

bool ContactPaneState::canEdit() const
{
    return m_contacts && m_contacts->canEdit();
}

bool ContactPaneState::canMove() const
{
    // canEdit is true only with a store, so the call after it needs no null check of its own.
    return canEdit() && m_contacts->visibleContacts().size() > 1;
}

QString ContactPaneState::bannerText() const
{
    return m_contacts ? StaleNotices::paneBanner(*m_contacts) : QString();
}

// The pointer leads into m_contact and is valid until the next reread replaces that copy, so
// callers must not keep it.
const Contact::Number *ContactPaneState::numberWithId(const QString &numberId) const
{
    if (!m_contact)
        return nullptr;
    const auto found = std::find_if(m_contact->numbers.cbegin(), m_contact->numbers.cend(),
                                    [&numberId](const Contact::Number &n) { return n.id == numberId; });
    return found == m_contact->numbers.cend() ? nullptr : &*found;
}

void ContactPaneState::copyNumber(const QString &numberId) const
{
    const Contact::Number *number = numberWithId(numberId);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // An id that is no longer in the contact leaves the clipboard as it was and shows no toast.
    if (!number || !clipboard)
        return;
    clipboard->clear();
    clipboard->setText(number->number);
    if (m_toasts)
        m_toasts->show(u"Number copied."_qs, false);
}

ContactWords::Prompt ContactPaneState::prompt() const
{
    if (m_asking.isEmpty() || !m_contact)
        return {};
    const std::optional<QuorvelUser> user = m_session ? m_session->user() : std::nullopt;
    // Any value other than "delete" is a number's id, and the question is then about removing the
    // contact's last number.
    return m_asking == u"delete" ? ContactWords::deletePrompt(*m_contact, user)
                                 : ContactWords::lastNumberPrompt(*m_contact, user);
}

QString ContactPaneState::askButton() const
{
    return m_asking == u"delete" ? u"Delete"_qs : u"Delete Contact"_qs;
}

void ContactPaneState::schedule(const ContactRemoval &removal, const QString &message)
{
    // Editing is checked at the moment of removal, so a question answered after editing went off
    // removes nothing.
    if (!m_contacts || !canEdit())
        return;
    m_contacts->scheduleRemoval(removal, toastFailures(m_toasts));
    if (m_toasts)
        m_toasts->show(message, false, RemovalToasts::undo(m_contacts, m_toasts));
}

void ContactPaneState::removeNumber(const QString &numberId)
{
    const Contact::Number *found = numberWithId(numberId);
    if (!found)
        return;
    // With two or more numbers the removal starts at once. With one left it would delete the
    // contact, so the number's id is kept as the open question and nothing is removed until
    // confirm.
    if (m_contact->numbers.size() < 2) {
        m_asking = numberId;
        Q_EMIT askingChanged();
        return;
    }
    schedule(ContactRemoval::removingNumber(*m_contact, *found), u"Removed "_qs + found->displayText() + u"."_qs);
}

void ContactPaneState::askDelete()
{
    m_asking = u"delete"_qs;
    Q_EMIT askingChanged();
}

void ContactPaneState::confirm()
{
    // The copy is needed because dismissQuestion clears m_asking. The question is closed first,
    // also when the contact has vanished meanwhile and nothing is left to remove.
    const QString asking = m_asking;
    dismissQuestion();
    if (!m_contact || asking.isEmpty())
        return;
    // Both kinds of question end with the contact deleted, so they share this message.
    const QString message = m_contact->name + u" deleted."_qs;
    if (asking == u"delete") {
        schedule(ContactRemoval::deleting(*m_contact), message);
        return;
    }
    for (const Contact::Number &number : m_contact->numbers) {
        if (number.id == asking)
            schedule(ContactRemoval::removingNumber(*m_contact, number), message);
    }
}

void ContactPaneState::dismissQuestion()
{
    if (m_asking.isEmpty())
        return;
    m_asking.clear();
    Q_EMIT askingChanged();
}

QUrl ContactPaneState::mailLink(const QString &address)
{
    // One plain address: a local part, "@", a domain; no blanks, no "?" or "&" that would
    // start headers, nothing a mail program reads as a second recipient.
    static const QRegularExpression plain(QStringLiteral("^[^\\s@?&,;:<>\"]+@[^\\s@?&,;:<>\"/]+$"));
    // Trimming comes first because the pattern allows no blanks, so an address pasted with spaces
    // around it still passes.
    const QString trimmed = address.trimmed();
    if (!plain.match(trimmed).hasMatch())
        return {};
    // "@" is exempt from the encoding so that it still separates the two parts. Other special
    // characters are escaped: "+" becomes "%2B" and "%" becomes "%25".
    return QUrl(u"mailto:"_qs + QString::fromLatin1(QUrl::toPercentEncoding(trimmed, "@")), QUrl::StrictMode);
}

void ContactPaneState::openMail(const QString &address) const
{
    const QUrl link = mailLink(address);
    // Text that mailLink turned down arrives as an empty link, and no mail program is opened.
    if (link.isValid() && !link.isEmpty())
        QDesktopServices::openUrl(link);
}

} // namespace ostrane
