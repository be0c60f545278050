/*
 * Filters the directory's coworkers and the desktop's address-book people by one search text, and
 * derives from the same sources what their sections say. A new store, device or query runs
 * refilter, which rebuilds both row lists from scratch, hands them to the two models and then
 * emits changed. The section getters keep no state: they combine the sources' flags with the
 * models' row counts, so they are right once refilter has set the rows. The sources sit in
 * QPointers, so a destroyed one reads as null and its list or text falls back to the empty case.
 */
#include "people/others/ContactsOtherLists.h"

#include "foundation/core/Detach.h"
#include "foundation/core/PlatformWords.h"
#include "foundation/phone/PhoneNumbers.h"

#include <QCollator>

#include <QCoro/QCoroTask>

#include <algorithm>

namespace ostrane {

ContactsOtherLists::ContactsOtherLists(QObject *parent)
    : QObject(parent)
    , m_coworkers(new PersonListModel(this))
    , m_people(new PersonListModel(this))
{
}

void ContactsOtherLists::setContacts(ContactsStore *contacts)
{
    if (m_contacts == contacts)
        return;
    m_contacts = contacts;
    if (contacts) {
        // One loop can connect these signals because they share a signature. The failure and
        // loaded signals matter even when no row changes, since refilter ends in changed and so
        // has the section getters read again.
        for (const auto signal :
             {&ContactsStore::coworkersChanged, &ContactsStore::coworkersFailedChanged, &ContactsStore::loadedChanged})
            connect(contacts, signal, this, &ContactsOtherLists::refilter);
    }
    Q_EMIT inputsChanged();
    refilter();
}

void ContactsOtherLists::setDevice(DeviceContacts *device)
{
    if (m_device == device)
        return;
    m_device = device;
    if (device) {
        for (const auto signal : {&DeviceContacts::enabledChanged, &DeviceContacts::statusChanged,
                                  &DeviceContacts::loadedChanged, &DeviceContacts::peopleChanged})
            connect(device, signal, this, &ContactsOtherLists::refilter);
    }
    Q_EMIT inputsChanged();
    refilter();
}

void ContactsOtherLists::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT inputsChanged();
    // The rows do not depend on the session, just the wording of smallPrint and turnOnLine, so
    // changed is enough and no filtering runs.
    Q_EMIT changed();
}

void ContactsOtherLists::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT inputsChanged();
    refilter();
}

QList<PersonListRow> ContactsOtherLists::coworkerRows(const QList<DirectoryEntry> &entries)
{
    QList<PersonListRow> rows;
    for (const DirectoryEntry &entry : entries) {
        // The number is the row's id and the target of its call, so an entry without one cannot
        // become a row.
        if (!entry.number || entry.number->isEmpty())
            continue;
        const QString number = *entry.number;
        QString name = entry.display_name.trimmed();
        if (name.isEmpty())
            name = u"Ext "_qs + number;
        // The fields are filled by position and several are strings, so a swap would still
        // compile. Extension 204 without a display name gives the name "Ext 204", no detail, "Ext
        // 204" trailing, and the spoken text "Ext 204, extension 204".
        rows.append({number,
                     name,
                     QString(),
                     u"Ext "_qs + number,
                     number,
                     name + u", extension "_qs + number,
                     {{u"Call "_qs + name, number}}});
    }
    // The collator orders names by the locale's rules rather than by code point. Names that
    // compare equal keep the directory's order, so such rows do not trade places between two
    // refilters.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(rows.begin(), rows.end(), [&collator](const PersonListRow &a, const PersonListRow &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return rows;
}

QString ContactsOtherLists::queryDigits(const QString &lowered)
{
    QString digits;
    // Everything but digits is dropped, so "(555) 01" gives "55501". Decimal digits of other
    // scripts count too and are kept as typed.
    for (const QChar c : lowered) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

void ContactsOtherLists::refilter()
{
    // The query is lowered here and each name below, which makes the match ignore case. A query of
    // blanks trims to nothing and lets every row through.
    const QString q = m_query.trimmed().toLower();
    const QString digits = queryDigits(q);

    QList<PersonListRow> coworkers;
    if (m_contacts && m_contacts->coworkers()) {
        // The query "bob 2" has the digits "2", so it also brings up extension 204, whose name
        // need not contain "bob".
        for (const PersonListRow &row : coworkerRows(*m_contacts->coworkers())) {
            // One digit is enough for an extension.
            if (q.isEmpty() || row.name.toLower().contains(q) || (!digits.isEmpty() && row.number.contains(digits)))
                coworkers.append(row);
        }
    }
    m_coworkers->setRows(coworkers);

    QList<PersonListRow> people;
    // The same conditions guard deviceContent, so the people model is empty whenever that getter
    // reports Card or Unavailable.
    if (m_device && m_device->enabled() && m_device->status() == DeviceContacts::Status::Authorized) {
        for (const DevicePerson &person : m_device->people()) {
            // Three digits are needed here, as one or two would match a large share of full phone
            // numbers: "55" finds nobody by number, "555" finds whoever has those digits in a row
            // in any of their numbers.
            const bool byNumber = digits.size() >= 3
                && std::any_of(person.numbers.cbegin(), person.numbers.cend(),
                               [&digits](const QString &n) { return n.contains(digits); });
            if (!q.isEmpty() && !person.name.toLower().contains(q) && !byNumber)
                continue;
            // The row shows and calls the first number, while its menu offers one call for each. A
            // person without numbers stays in the list with an empty number and an empty menu.
            const QString first = person.numbers.isEmpty() ? QString() : person.numbers.constFirst();
            QList<RowCall> calls;
            for (const QString &number : person.numbers)
                calls.append({u"Call "_qs + formatPhoneNumber(number), number});
            people.append({person.id,
                           person.name,
                           first.isEmpty() ? QString() : formatPhoneNumber(first),
                           QString(),
                           first,
                           {},
                           calls});
        }
    }
    m_people->setRows(people);
    // This comes after both setRows calls because showsCoworkers and deviceContent read the
    // models' counts.
    Q_EMIT changed();
}

bool ContactsOtherLists::showsCoworkers() const
{
    // A failed load keeps the section visible without rows, so that its failure can be shown.
    // Without a failure, a search that matches no coworker hides the section.
    return m_contacts && m_contacts->showsCoworkers() && (m_coworkers->count() > 0 || m_contacts->coworkersFailed());
}

bool ContactsOtherLists::coworkersFailed() const
{
    // A failure while an earlier directory is still held does not count here: the old rows stay in
    // use.
    return m_contacts && m_contacts->coworkersFailed() && !m_contacts->coworkers();
}

// The order of the checks decides the answer: status comes before the switch, the switch before
// loading, and loading before the row count. With no rows left, an address book that has people
// means the search excluded them (NoMatch), and one without people is Empty.
ContactsOtherLists::Content ContactsOtherLists::deviceContent() const
{
    // Without an address book service there is nothing to turn on.
    if (!m_device || m_device->status() != DeviceContacts::Status::Authorized)
        return Content::Unavailable;
    if (!m_device->enabled())
        return Content::Card;
    if (!m_device->loaded())
        return Content::Reading;
    if (m_people->count() > 0)
        return Content::List;
    return m_device->people().isEmpty() ? Content::Empty : Content::NoMatch;
}

QString ContactsOtherLists::deviceLine() const
{
    switch (deviceContent()) {
    case Content::Unavailable:
        return u"No address book service runs on this desktop, so there are no names to show."_qs;
    case Content::Reading:
        return u"Reading your contacts…"_qs;
    case Content::Empty:
        return u"No contacts with a phone number."_qs;
    case Content::NoMatch:
        return u"None match."_qs;
    // These two states have their own display and give no line. They are listed instead of covered
    // by a default, so a compiler can warn when a new state is not handled.
    case Content::Card:
    case Content::List:
        break;
    }
    return {};
}

QString ContactsOtherLists::smallPrint() const
{
    if (!m_device || !m_device->enabled() || m_device->status() != DeviceContacts::Status::Authorized)
        return {};
    const std::optional<QuorvelUser> user = m_session ? m_session->user() : std::nullopt;
    // The flag includes the check that there is a user, so the name below is read just when one
    // exists. Without a session or user the text speaks of the household.
    const bool business = user && user->tenant.kind == AccountKind::business;
    return u"Only you see these. They’re never sent to "_qs + (business ? user->tenant.name : u"your household"_qs)
        + u"."_qs;
}

QString ContactsOtherLists::turnOnLine() const
{
    const std::optional<QuorvelUser> user = m_session ? m_session->user() : std::nullopt;
    const bool business = user && user->tenant.kind == AccountKind::business;
    return u"They stay on "_qs + PlatformWords::thisComputer() + u". Nobody else "_qs
        + (business ? u"at "_qs + user->tenant.name : u"in your household"_qs) + u" sees them."_qs;
}

void ContactsOtherLists::retryCoworkers()
{
    if (m_contacts)
        detach(m_contacts->loadCoworkers());
}

} // namespace ostrane
