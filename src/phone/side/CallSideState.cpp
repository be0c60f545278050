/*
 * Collects what a side panel shows about one call: the caller's name and contact, number rows,
 * earlier calls and the dial-ins of a conference line. Changes of the coordinator, contacts,
 * session or call id lead to read, which finds the call, derives a key from its party and
 * refreshes the rows. Earlier calls load in a detached task whose result counts only while its key
 * is still the current one. The conference line takes its own path through readLine.
 */
#include "phone/side/CallSideState.h"

#include "calling/model/CallList.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Follow.h"
#include "foundation/session/QuorvelSession.h"

namespace ostrane {

namespace {

// The limit handed to the history read.
constexpr qsizetype earlierShown = 4;

} // namespace

CallSideState::CallSideState(QObject *parent)
    : QObject(parent)
{
}

CallSideState::~CallSideState() = default;

void CallSideState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (!follow(
            m_coordinator, coordinator, this, [this] { read(); }, &MacCallCoordinator::callsChanged,
            &MacCallCoordinator::roomsChanged))
        return;
    read();
    Q_EMIT coordinatorChanged();
}

void CallSideState::setContacts(ContactsStore *contacts)
{
    if (!follow(
            m_contacts, contacts, this, [this] { read(); }, &ContactsStore::visibleChanged))
        return;
    read();
    Q_EMIT contactsChanged();
}

void CallSideState::setSession(QuorvelSession *session)
{
    if (!follow(
            m_session, session, this, [this] { Q_EMIT changed(); }, &QuorvelSession::userChanged))
        return;
    Q_EMIT sessionChanged();
    // The history was read through the former session, so it must be read again even though the
    // caller's key is unchanged. Without this reset, read would skip it.
    m_keyRead = false;
    read();
}

void CallSideState::setShell(MacShell *shell)
{
    if (m_shell == shell)
        return;
    // No signal of the shell is followed: it is needed only at the moment openContact runs.
    m_shell = shell;
    Q_EMIT shellChanged();
}

void CallSideState::setCallId(const QString &callId)
{
    if (m_callId == callId)
        return;
    m_callId = callId;
    read();
    Q_EMIT callIdChanged();
}

void CallSideState::setConferenceLine(ConferenceLineLookUp *conferenceLine)
{
    if (!follow(
            m_conferenceLine, conferenceLine, this, [this] { readLine(); }, &ConferenceLineLookUp::lineChanged))
        return;
    readLine();
    Q_EMIT conferenceLineChanged();
}

std::optional<CallEntry> CallSideState::entry() const
{
    if (!m_coordinator || m_callId.isEmpty())
        return std::nullopt;
    return CallList::find(m_coordinator->calls(), m_callId);
}

bool CallSideState::inRoom() const
{
    return m_coordinator && m_coordinator->rooms().contains(m_callId);
}

QString CallSideState::name() const
{
    // The contact's name wins over the name the call itself carries.
    return m_contact ? m_contact->name : m_partyName;
}

QString CallSideState::subtitle() const
{
    return CallerSide::subtitle(m_contact);
}

QString CallSideState::sharedNotesLine() const
{
    const auto user = m_session ? m_session->user() : std::nullopt;
    return CallerSide::sharedNotesLine(user ? std::optional(user->tenant.name) : std::nullopt);
}

QString CallSideState::coworkersLine() const
{
    return line() ? CallerSide::coworkersLine(*line()) : QString();
}

void CallSideState::read()
{
    const std::optional<CallEntry> call = entry();
    // A call that has left the list keeps what was shown for it.
    if (call) {
        // The rows keep their last content when no call is found; changed is still emitted below,
        // since inRoom and other values may differ.
        m_partyName = call->party.name;
        const QString key = CallerSide::callerKey(call->party);
        m_contact = m_contacts ? CallerSide::contactFor(m_contacts->visibleContacts(), key) : std::nullopt;
        m_numbers.setRows(m_contact ? CallerSide::numberRows(*m_contact, key) : QList<CallerSide::NumberRow>{});
        // Calls change often, so the history is read only for a new key. m_keyRead tells "not read
        // yet" apart from a first key that happens to equal m_key.
        if (!m_keyRead || key != m_key) {
            m_key = key;
            m_keyRead = true;
            detach(readEarlier(key));
        }
    }
    Q_EMIT changed();
}

QCoro::Task<> CallSideState::readEarlier(QString key)
{
    QPointer self(this);
    NumberHistory::Loaded loaded;
    // A key under 7 characters, such as "101", is not looked up. It still goes on below with the
    // default result, replacing the rows of the previous caller.
    if (key.size() >= 7) {
        QList<QString> numbers;
        numbers.append(key);
        QPointer<QuorvelSession> session(m_session);
        auto reading = NumberHistory::load(EarlierCalls::Who::forNumbers(std::move(numbers)), session, earlierShown);
        loaded = co_await std::move(reading);
    }
    // Only the read for the caller's present number counts.
    if (!self || key != m_key)
        co_return;
    // A short key loaded no zone, so the last known one stays.
    if (key.size() >= 7)
        m_zone = loaded.zone;
    m_earlier.setRows(CallerSide::earlierRows(loaded.items, m_zone, QDateTime::currentDateTime()));
    Q_EMIT earlierChanged();
}

const ConferenceLine *CallSideState::line() const
{
    // Points into the look-up's own line, so callers use it at once and do not keep it. Null
    // stands for no look-up or no line yet.
    return m_conferenceLine && m_conferenceLine->line() ? &*m_conferenceLine->line() : nullptr;
}

void CallSideState::readLine()
{
    // Losing the line empties the rows, so no dial-in of a former line remains.
    m_dialIns.setRows(line() ? CallerSide::dialInRows(*line()) : QList<CallerSide::DialInRow>{});
    Q_EMIT lineChanged();
}

void CallSideState::openContact()
{
    if (!m_contact || !m_shell)
        return;
    // Takes the call off the window before showing the contact. Without a matched contact or a
    // shell, nothing happens.
    m_shell->setShowingCall(false);
    m_shell->showContact(m_contact->id);
}

} // namespace ostrane
