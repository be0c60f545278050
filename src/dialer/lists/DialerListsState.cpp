/*
 * Chooses the entries the list shows and words the notes around it. A new store, new text or a
 * followed store signal leads to refresh, which replaces the rows and then emits notesChanged, the
 * shared signal of the pane, count and note properties. User actions run the other way: loading,
 * paging and pane choice go to the store, and calls go to the host through entryCalled.
 */
#include "dialer/lists/DialerListsState.h"

#include "dialer/text/DialText.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Follow.h"

namespace ostrane {

DialerListsState::DialerListsState(QObject *parent)
    : QObject(parent)
{
}

void DialerListsState::setStore(DialerListsStore *store)
{
    // Ties the listed store signals to refresh; on a false result nothing is announced or rebuilt.
    if (!follow(m_store, store, this, &DialerListsState::refresh, &DialerListsStore::recentsChanged,
                &DialerListsStore::peopleChanged, &DialerListsStore::groupsChanged, &DialerListsStore::paneChanged,
                &DialerListsStore::contactsChanged, &DialerListsStore::loadingChanged, &DialerListsStore::errorChanged,
                &DialerListsStore::morePagesChanged))
        return;
    Q_EMIT storeChanged();
    refresh();
}

void DialerListsState::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    // No refresh here: the session is only read when appear or rowShown asks the store to load.
    m_session = session;
    Q_EMIT sessionChanged();
}

void DialerListsState::setOwnNumber(const QString &number)
{
    if (assignIfChanged(m_ownNumber, number))
        Q_EMIT ownNumberChanged();
}

void DialerListsState::setText(const QString &text)
{
    if (!assignIfChanged(m_text, text))
        return;
    Q_EMIT textChanged();
    refresh();
}

void DialerListsState::setPick(int pick)
{
    if (assignIfChanged(m_pick, pick))
        Q_EMIT pickChanged();
}

void DialerListsState::setBlocking(const QString &number)
{
    if (assignIfChanged(m_blocking, number))
        Q_EMIT blockingChanged();
}

void DialerListsState::block(int row)
{
    if (const std::optional<Dialer::Entry> entry = m_rows.entryAt(row)) {
        // A row that offers no blocking gives an empty number; skipping it keeps a request already
        // set from being cleared.
        if (const QString number = Dialer::blockableNumber(*entry); !number.isEmpty())
            setBlocking(number);
    }
}

void DialerListsState::refresh()
{
    QList<Dialer::Entry> entries;
    if (m_store) {
        if (!m_text.isEmpty()) {
            entries = m_store->matches(m_text, typedLimit);
        } else if (m_store->pane() == DialerListsStore::Pane::People) {
            entries = m_store->people();
            entries << m_store->groups();
        } else {
            entries = m_store->recents();
        }
    }
    // Runs without a store too, so that rows of a store that was taken away do not linger.
    m_rows.setEntries(entries, m_store ? m_store->zone() : accountZone(std::nullopt));
    // Comes after the rows are replaced because emptyNote and errorText read their count.
    Q_EMIT notesChanged();
}

QString DialerListsState::pane() const
{
    return DialerListsStore::paneTitle(m_store ? m_store->pane() : DialerListsStore::Pane::Recent);
}

QStringList DialerListsState::panes()
{
    return {DialerListsStore::paneTitle(DialerListsStore::Pane::Recent),
            DialerListsStore::paneTitle(DialerListsStore::Pane::People)};
}

QString DialerListsState::recentCount() const
{
    // Zero becomes an empty string, so the tab shows no "0".
    const int waiting = m_store ? m_store->waitingCount() : 0;
    return waiting > 0 ? QString::number(waiting) : QString();
}

QString DialerListsState::emptyNote() const
{
    if (m_rows.count() > 0)
        return {};
    // Typed text is judged before loading and pane, so a search without matches gets its own note
    // even while the store loads: "zed" is answered as a name, "555" as a number.
    if (!m_text.isEmpty() && Dialer::isAllLetters(m_text))
        return u"No one named \u201C"_qs + m_text + u"\u201D"_qs;
    if (!m_text.isEmpty())
        return QStringLiteral("Nobody with that number. Call it as typed.");
    if (m_store && m_store->loading())
        return QStringLiteral("Loading\u2026");
    if (m_store && m_store->pane() == DialerListsStore::Pane::People)
        return QStringLiteral("Nobody else is on this account yet.");
    return QStringLiteral("Calls you make and take show up here.");
}

QString DialerListsState::errorText() const
{
    return m_rows.count() == 0 && m_store ? m_store->errorText() : QString();
}

bool DialerListsState::showsOlderNote() const
{
    // Waits until the store has no further pages, so the note marks the real end of the list, and
    // stays away when there are no recents at all.
    return m_store && m_text.isEmpty() && m_store->pane() == DialerListsStore::Pane::Recent && !m_store->morePages()
        && !m_store->recents().isEmpty();
}

void DialerListsState::appear()
{
    // Loading needs both store and session, and uses the own number as it stands now; the host
    // hears `appeared` either way.
    if (m_store && m_session)
        m_store->start(m_session, m_ownNumber);
    Q_EMIT appeared();
}

void DialerListsState::choosePane(const QString &title)
{
    if (m_store) {
        // An unknown title leaves the pane alone. The rows are not rebuilt here: the store's
        // paneChanged leads back to refresh.
        if (const auto pane = DialerListsStore::paneFromTitle(title))
            m_store->setPane(*pane);
    }
}

void DialerListsState::call(int row)
{
    if (const std::optional<Dialer::Entry> entry = m_rows.entryAt(row))
        Q_EMIT entryCalled(*entry);
}

void DialerListsState::rowShown(int row)
{
    // Only the Recent pane grows by pages; typed matches and people do not.
    if (!m_store || !m_text.isEmpty() || m_store->pane() == DialerListsStore::Pane::People)
        return;
    // The last three rows ask for more: of 20 rows, 17, 18 and 19 do. With three rows or fewer,
    // each one does.
    if (row < m_rows.count() - 3)
        return;
    if (m_session)
        m_store->more(m_session);
}

} // namespace ostrane
