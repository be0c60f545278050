/*
 * Holds the draft of a contact being added or edited and carries it to the store. Setting the
 * store or the contact id reads the saved contact into m_base, and baseline() turns that, or a
 * blank contact, into the draft to start from. Edits then pass through setDraft(), which redraws
 * both row models and emits the change signals. save() sends a copy and sorts a failure into a
 * conflict, a deleted contact, field problems or one line of text. A conflict blocks canSave()
 * until keepMyChanges() or discardMyChanges() makes the newer contact the base.
 */
#include "people/editor/ContactEditorState.h"

#include "contacts/records/ContactRefusal.h"
#include "contacts/records/ContactWords.h"
#include "contacts/store/ContactsStore.h"
#include "foundation/api/APIError.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/core/TextCharacters.h"
#include "foundation/core/UserText.h"
#include "foundation/phone/PhoneNumbers.h"
#include "foundation/session/QuorvelSession.h"
#include "people/saving/SheetSave.h"
#include "ui/toasts/MacToasts.h"

namespace ostrane {

ContactEditorState::ContactEditorState(QObject *parent)
    : QObject(parent)
    , m_rows(new EditorRowsModel(this))
    , m_emails(new EditorEmailsModel(this))
{
    setDraft(baseline());
}

void ContactEditorState::setContacts(ContactsStore *contacts)
{
    if (m_contacts == contacts)
        return;
    m_contacts = contacts;
    readBase();
}

void ContactEditorState::setContactId(const QString &id)
{
    if (m_contactId == id)
        return;
    m_contactId = id;
    readBase();
}

void ContactEditorState::readBase()
{
    m_base = m_contacts && !m_contactId.isEmpty() ? m_contacts->contactWithID(m_contactId) : std::nullopt;
    m_creation = std::make_shared<ContactCreation>();
    ContactDraft draft = baseline();
    // A save the last run could not finish is offered again, against the revision it was made
    // on: a change since then comes back as a conflict. One the server took needs no offer.
    const std::optional<KeptContactEdit> kept = m_contacts ? m_contacts->keptEdit(m_contactId) : std::nullopt;
    if (kept && (m_base || isNew())) {
        ContactDraft offered = kept->draft();
        if (offered.body() == draft.body()) {
            m_contacts->forgetKeptEdit(*kept);
        } else if (m_base) {
            // The base keeps the store's content, so hasChanges() still compares against it; only
            // the revision goes back, e.g. from 7 to the 5 the edit was made on.
            m_base->revision = kept->revision;
            draft = std::move(offered);
        } else {
            // A new contact resumes its earlier attempt: createOnce() later gets the same draft
            // id, or the fresh one when none was kept.
            m_creation->draftId = kept->draft_id.value_or(m_creation->draftId);
            m_creation->unanswered = offered;
            m_creation->before = QSet<QString>(kept->before.cbegin(), kept->before.cend());
            draft = std::move(offered);
        }
    }
    setDraft(std::move(draft));
    Q_EMIT inputsChanged();
}

QString ContactEditorState::audienceNote() const
{
    const std::optional<QuorvelUser> user = m_session ? m_session->user() : std::nullopt;
    QString audience = ContactWords::audience(user);
    // The opening is dropped by its length of nine characters, not by a match, so the phrase has
    // to begin with "everyone " for the sentence to read right.
    audience.remove(0, QStringLiteral("everyone ").size());
    return u"Everyone "_qs + audience + u" can see, edit and call shared contacts."_qs;
}

ContactDraft ContactEditorState::baseline() const
{
    if (m_base)
        return ContactDraft::fromContact(*m_base);
    return ContactDraft::withNumber(QString(), u"Mobile"_qs);
}

void ContactEditorState::setDraft(ContactDraft draft)
{
    m_draft = std::move(draft);
    // Ids are kept by place: missing ones are made and surplus ones cut from the end, e.g. two ids
    // and three addresses add one. This comes before showRows(), which reads one id per address.
    while (m_emailIds.size() < m_draft.emails.size())
        m_emailIds.append(QUuid::createUuid().toString(QUuid::WithoutBraces));
    m_emailIds.resize(m_draft.emails.size());
    showRows();
    Q_EMIT draftChanged();
    Q_EMIT stateChanged();
}

void ContactEditorState::showRows()
{
    m_rows->setRows(m_draft.numbers, m_problems.numberRows);
    QList<EditorEmailRow> emails;
    for (int i = 0; i < m_draft.emails.size(); ++i)
        emails.append({m_emailIds[i], i, m_draft.emails[i], m_problems.emailRows.value(i)});
    m_emails->setRows(emails);
}

void ContactEditorState::setName(const QString &name)
{
    editDraft([&name](ContactDraft &draft) { draft.name = name; });
}

void ContactEditorState::setCompany(const QString &company)
{
    editDraft([&company](ContactDraft &draft) { draft.company = company; });
}

void ContactEditorState::setNotes(const QString &notes)
{
    editDraft([&notes](ContactDraft &draft) { draft.notes = notes; });
}

void ContactEditorState::editDraft(const std::function<void(ContactDraft &)> &edit)
{
    ContactDraft next = m_draft;
    edit(next);
    // An edit that changes nothing stops here, so a field writing back its own text neither
    // redraws the rows nor emits a signal.
    if (!(next == m_draft))
        setDraft(std::move(next));
}

void ContactEditorState::setRowNumber(int position, const QString &number)
{
    if (position >= 0 && position < m_draft.numbers.size())
        editDraft([&](ContactDraft &draft) { draft.numbers[position].number = number; });
}

void ContactEditorState::setRowExtension(int position, const QString &extension)
{
    if (position >= 0 && position < m_draft.numbers.size())
        editDraft([&](ContactDraft &draft) { draft.numbers[position].ext = extension; });
}

void ContactEditorState::setRowLabel(int position, const QString &label)
{
    if (position >= 0 && position < m_draft.numbers.size())
        editDraft([&](ContactDraft &draft) {
            draft.numbers[position].label = label.isEmpty() ? std::nullopt : std::optional(label);
        });
}

void ContactEditorState::addNumber()
{
    if (!canAddNumber())
        return;
    ContactDraft next = m_draft;
    ContactDraft::Number row;
    row.label = u"Mobile"_qs;
    next.numbers.append(row);
    setDraft(std::move(next));
}

void ContactEditorState::removeNumber(int position)
{
    if (position < 0 || position >= m_draft.numbers.size())
        return;
    ContactDraft next = m_draft;
    next.numbers.removeAt(position);
    // The problems were placed by position: they no longer say which row they meant.
    m_problems.numberRows.clear();
    m_holder.reset();
    setDraft(std::move(next));
}

void ContactEditorState::setEmail(int position, const QString &address)
{
    if (position >= 0 && position < m_draft.emails.size())
        editDraft([&](ContactDraft &draft) { draft.emails[position] = address; });
}

void ContactEditorState::addEmail()
{
    if (canAddEmail())
        editDraft([](ContactDraft &draft) { draft.emails.append(QString()); });
}

void ContactEditorState::removeEmail(int position)
{
    if (position < 0 || position >= m_draft.emails.size())
        return;
    ContactDraft next = m_draft;
    next.emails.removeAt(position);
    // setDraft() cuts surplus ids from the end, so the removed row's id must go first. Removing
    // place 0 of ids a, b, c leaves b, c; without this the cut would leave a, b and the remaining
    // addresses would change ids.
    m_emailIds.removeAt(position);
    m_problems.emailRows.clear();
    setDraft(std::move(next));
}

QVariantList ContactEditorState::labelChoices(const QString &label)
{
    static const QStringList labels{u"Mobile"_qs, u"Work"_qs, u"Main"_qs, u"Home"_qs, u"Billing"_qs, u"Other"_qs};
    QVariantList choices{QVariantMap{{u"value"_qs, QString()}, {u"title"_qs, u"No label"_qs}}};
    for (const QString &title : labels)
        choices << QVariantMap{{u"value"_qs, title}, {u"title"_qs, title}};
    // A label outside the six, such as "Cabin", is added last so the menu can still show the row's
    // current value.
    if (!label.isEmpty() && !labels.contains(label))
        choices << QVariantMap{{u"value"_qs, label}, {u"title"_qs, label}};
    return choices;
}

QString ContactEditorState::renameNotice() const
{
    if (!m_base || m_base->numbers.size() < 2 || !nameProblem().isEmpty())
        return {};
    const QStringView name = trimmedBlanks(m_draft.name);
    if (name.isEmpty() || name == m_base->name)
        return {};
    return u"The new name shows for all "_qs + QString::number(m_base->numbers.size())
        + u" numbers, on past calls too."_qs;
}

bool ContactEditorState::hasChanges() const
{
    return m_draft.body() != baseline().body();
}

bool ContactEditorState::canSave() const
{
    // A new contact needs only a name that isn't blank; an existing one must also differ from its
    // base. Nothing here lowers m_gone, so a deleted contact can't become savable again.
    return !m_saving && !m_gone && !m_changed && (isNew() || hasChanges()) && !trimmedBlanks(m_draft.name).isEmpty();
}

QStringList ContactEditorState::conflictLines() const
{
    if (!m_changed)
        return {};
    QStringList numbers;
    for (const Contact::Number &number : m_changed->numbers)
        numbers << (number.label ? *number.label + u' ' : QString()) + number.displayText();
    QStringList lines{m_changed->name, numbers.join(u", "_qs), m_changed->emails.join(u", "_qs),
                      m_changed->company.value_or(QString()), m_changed->notes.value_or(QString())};
    // The lines have no captions, so empty ones are dropped: a contact with only a name and
    // numbers gives two lines.
    lines.removeAll(QString());
    return lines;
}

QString ContactEditorState::holderText() const
{
    return m_holder ? u"Open "_qs + m_holder->name + u" to move it here"_qs : QString();
}

void ContactEditorState::openHolder()
{
    if (!m_holder)
        return;
    // The sheet may take this state down as it closes: what the shell needs is copied first.
    const QString holderId = m_holder->id;
    const QPointer<MacShell> shell = m_shell;
    Q_EMIT dismissRequested();
    if (shell)
        shell->showContact(holderId);
}

void ContactEditorState::save()
{
    if (m_saving)
        return;
    m_saving = true;
    m_problems = {};
    m_holder.reset();
    m_failure.clear();
    showRows();
    Q_EMIT stateChanged();
    // The handler keeps its own copy of the draft and of isNew(), so the server's field problems
    // are checked against what was sent even if the draft changed meanwhile.
    const auto failed = [this, isNewContact = isNew(), sent = m_draft](const std::exception_ptr &failure) {
        const ContactRefusal refusal = ContactRefusal::from(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const APIError &error) {
            // A stale refusal counts as a conflict only when it carries the current contact;
            // without one there is nothing to show or build on, and the checks below decide.
            if (refusal.isStale() && refusal.current) {
                m_changed = refusal.current;
            } else if (!isNewContact && error.status() == 404) {
                // Only an update can find its contact deleted; a 404 for a new one is handled as
                // an ordinary failure.
                m_gone = true;
            } else {
                const auto &detail = error.detail();
                m_problems = sent.validate(detail && detail->fields ? *detail->fields : QList<APIError::Field>());
            }
        } catch (...) {
        }
        if (!m_changed && !m_gone) {
            // Problems are keyed by row, and firstKey() gives the lowest: with rows 1 and 3
            // refused, the holder goes to row 1. The check matters, as an empty map has no first
            // key.
            if (refusal.holder && !m_problems.numberRows.isEmpty())
                m_holder = Holder{m_problems.numberRows.firstKey(), refusal.holder->id, refusal.holder->name};
            // The single line is filled only when no placed problem already explains the refusal.
            if (m_problems.isEmpty())
                m_failure = userText(failure).value_or(QString());
        }
        showRows();
    };
    detach(finishSave(
        this, &ContactEditorState::m_saving, send(), [this](const Contact &contact) { Q_EMIT saved(contact.id); },
        failed));
}

QCoro::Task<Contact> ContactEditorState::send()
{
    // What is used after a co_await is copied into the coroutine first, as this object may be
    // destroyed while the request runs; the QPointers turn null if their targets go.
    QPointer<ContactsStore> contacts = m_contacts;
    QPointer<MacToasts> toasts = m_toasts;
    const bool isNewContact = isNew();
    const ContactDraft sent = m_draft;
    const std::shared_ptr<ContactCreation> creation = m_creation;
    if (!contacts)
        throw ValidationError(u"Contacts aren’t available right now."_qs);
    Contact contact;
    if (isNewContact)
        contact = co_await contacts->createOnce(sent, creation);
    else
        contact = co_await contacts->update(*m_base, sent);
    // The toast and the choice also happen when the sheet was closed meanwhile.
    if (toasts)
        toasts->show(isNewContact ? contact.name + u" added for everyone."_qs : u"Saved."_qs, false);
    co_return contact;
}

void ContactEditorState::keepMyChanges()
{
    if (!m_changed)
        return;
    // The draft stays, and baseline() now comes from their version. If both say the same,
    // hasChanges() turns false and there is nothing left to save.
    m_base = m_changed;
    m_changed.reset();
    Q_EMIT stateChanged();
}

void ContactEditorState::discardMyChanges()
{
    if (!m_changed)
        return;
    m_base = m_changed;
    m_changed.reset();
    // Problems go first, because setDraft() redraws the rows with whatever m_problems holds.
    m_problems = {};
    setDraft(ContactDraft::fromContact(*m_base));
}

} // namespace ostrane
