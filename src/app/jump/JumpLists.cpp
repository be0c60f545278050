/*
 * Supplies the quick jump with dialer matches and message threads, read from the stores at the
 * moment they are asked for. A load swaps in a new dialer lists store, wires it, links it to the
 * contacts and then awaits its loading. Change signals from the shared stores and from the current
 * lists are all folded into the one changed() signal, which tells the listener to ask again.
 */
#include "app/jump/JumpLists.h"

#include "contacts/device/DeviceContacts.h"
#include "contacts/store/ContactsStore.h"
#include "dialer/store/DialerListsStore.h"
#include "foundation/core/Detach.h"
#include "messaging/store/MessagingStore.h"

namespace ostrane {

namespace {

/// A replaced store may still have a load under way: it goes once its events have run.
void dropLater(DialerListsStore *lists)
{
    if (lists)
        lists->deleteLater();
}

} // namespace

JumpLists::JumpLists(ContactsStore *contacts, DeviceContacts *device, MessagingStore *messaging, QObject *parent)
    : JumpSources(parent)
    , m_contacts(contacts)
    , m_device(device)
    , m_messaging(messaging)
    , m_lists(nullptr, &dropLater)
{
    const auto tell = [this] { Q_EMIT changed(); };
    if (contacts)
        connect(contacts, &ContactsStore::visibleChanged, this, tell);
    if (device)
        connect(device, &DeviceContacts::peopleChanged, this, tell);
    if (messaging)
        connect(messaging, &MessagingStore::threadsChanged, this, tell);
}

JumpLists::~JumpLists() = default;

// Until the first load there is no lists store, so the result is empty rather than an error.
QList<Dialer::Entry> JumpLists::matches(const QString &text, int limit) const
{
    return m_lists ? m_lists->matches(text, limit) : QList<Dialer::Entry>();
}

QList<JumpThread> JumpLists::threads() const
{
    QList<JumpThread> threads;
    if (!m_messaging)
        return threads;
    threads.reserve(m_messaging->threads().size());
    for (const ThreadSummary &summary : m_messaging->threads()) {
        QStringList names;
        names.reserve(summary.participants.size());
        // Names are built in participant order, so names[i] belongs to participants[i] in the
        // JumpThread; keep both lists the same length.
        for (const QString &number : summary.participants)
            names << summary.participantName(number);
        threads << JumpThread{summary.id, summary.participants, names, summary.title(), summary.previewText()};
    }
    return threads;
}

QCoro::Task<> JumpLists::load(QuorvelSession *session, std::optional<QString> lineNumber)
{
    // From here matches() reads the new store, which fills as it loads; the previous one goes
    // through dropLater.
    m_lists.reset(new DialerListsStore);
    DialerListsStore *lists = m_lists.get();
    const auto tell = [this] { Q_EMIT changed(); };
    // The signals are connected before attach() and load(), so that a change made during either of
    // them still reaches changed().
    connect(lists, &DialerListsStore::peopleChanged, this, tell);
    connect(lists, &DialerListsStore::groupsChanged, this, tell);
    connect(lists, &DialerListsStore::recentsChanged, this, tell);
    connect(lists, &DialerListsStore::contactsChanged, this, tell);
    lists->attach(m_contacts, m_device);
    // The contacts load beside the lists; neither waits for the other.
    if (m_contacts && !m_contacts->loaded())
        detach(m_contacts->refresh());
    // The store guards itself: a newer load may drop it before this one ends.
    co_await lists->load(session, std::move(lineNumber));
}

} // namespace ostrane
