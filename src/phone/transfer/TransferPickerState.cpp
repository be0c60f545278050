/*
 * Feeds the transfer picker and starts what the user chooses there. Coordinator signals, a new
 * call or query and each loaded list all lead to read(), which rebuilds both row models from the
 * current state and emits changed(). The actions find their row by key in those models, emit
 * done() and then start a detached request on the coordinator. The coordinator must be set before
 * the call id, which is looked up among its calls.
 */
#include "phone/transfer/TransferPickerState.h"

#include "calling/conference/ConferenceRoom.h"
#include "dialer/transfer/TransferTargets.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Follow.h"
#include "foundation/session/QuorvelSession.h"

#include <QCoreApplication>

namespace ostrane {

namespace {

/// One of the picker's lists, or none when its request failed.
template<typename T>
QCoro::Task<std::optional<T>> listOrNone(QPointer<QuorvelSession> session, QString path, bool tenant)
{
    // The session pointer and path are taken by value, so the coroutine has its own copies after
    // the caller's temporaries are gone. A session that is already gone counts as a failed
    // request.
    if (!session)
        co_return std::nullopt;
    try {
        if (tenant)
            co_return co_await session->tenantRequest<T>(std::move(path));
        co_return co_await session->request<T>(std::move(path));
    } catch (...) {
        // Any failure becomes an empty optional, so one failed list does not end load() with an
        // exception.
        co_return std::nullopt;
    }
}

} // namespace

TransferPickerState::TransferPickerState(QObject *parent)
    : QObject(parent)
{
}

void TransferPickerState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (!follow(
            m_coordinator, coordinator, this, [this] { read(); }, &MacCallCoordinator::callsChanged,
            &MacCallCoordinator::roomsChanged, &MacCallCoordinator::roomViewsChanged, &MacCallCoordinator::lineChanged))
        return;
    // read() accepts a null coordinator too and then empties both lists.
    read();
    Q_EMIT coordinatorChanged();
}

void TransferPickerState::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT sessionChanged();
    // The lists are loaded once, for the first session that is not null.
    if (m_session && !m_loadStarted) {
        m_loadStarted = true;
        detach(load());
    }
}

void TransferPickerState::setCallId(const QString &callId)
{
    // Without a coordinator the id is dropped, not kept for later.
    if (callId == this->callId() || !m_coordinator)
        return;
    // Cleared first, so an id that is not among the calls leaves no call and read() empties the
    // lists.
    m_call.reset();
    for (const CallEntry &entry : m_coordinator->calls()) {
        if (entry.id == callId)
            m_call = entry;
    }
    read();
}

void TransferPickerState::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    read();
}

QCoro::Task<> TransferPickerState::load()
{
    // The task is detached and can outlive the picker, so self is tested after a wait before any
    // member is used.
    QPointer<TransferPickerState> self(this);
    QPointer<QuorvelSession> session = m_session;
    // The five requests go out together; their answers are taken in this order.
    auto people = listOrNone<QList<DirectoryEntry>>(session, QStringLiteral("extension-directory"), false);
    auto groups = listOrNone<QList<RingGroup>>(session, QStringLiteral("ring-groups"), true);
    auto rooms = listOrNone<QList<CompanyRoom>>(session, QStringLiteral("conference-rooms"), true);
    auto lines = listOrNone<QList<Dialer::MailboxLine>>(session, QStringLiteral("extensions"), true);
    auto boxes = listOrNone<QList<Dialer::MailboxNumber>>(session, QStringLiteral("voicemail-boxes"), true);

    auto gotPeople = co_await people;
    if (!self)
        co_return;
    if (!gotPeople) {
        // Without the directory the picker offers typed numbers only.
        self->m_failed = true;
        self->m_people = QList<DirectoryEntry>{};
        self->m_groups = QList<RingGroup>{};
        self->read();
        // The other answers are waited for and dropped; nothing of the picker is touched from here
        // on.
        co_await groups;
        co_await rooms;
        co_await lines;
        co_await boxes;
        co_return;
    }
    self->m_people = *gotPeople;
    // Rereading after each answer lets people show before the slower lists have arrived.
    self->read();
    auto gotGroups = co_await groups;
    if (!self)
        co_return;
    // A failed list other than the directory is taken as empty and does not set m_failed.
    self->m_groups = gotGroups.value_or(QList<RingGroup>{});
    self->read();
    auto gotRooms = co_await rooms;
    if (!self)
        co_return;
    self->m_rooms = gotRooms.value_or(QList<CompanyRoom>{});
    self->read();
    // Lines and mailboxes are only useful together, so both are awaited into locals and self is
    // tested once after them.
    const auto gotLines = (co_await lines).value_or(QList<Dialer::MailboxLine>{});
    const auto gotBoxes = (co_await boxes).value_or(QList<Dialer::MailboxNumber>{});
    if (!self)
        co_return;
    self->m_mailboxes = Dialer::voicemailTransferCodes(gotLines, gotBoxes);
    self->read();
}

void TransferPickerState::read()
{
    // Rows left from an earlier call would offer actions that have no call to act on.
    if (!m_call || !m_coordinator) {
        m_otherCalls.setRows({});
        m_targets.setRows({});
        Q_EMIT changed();
        return;
    }
    m_otherCalls.setRows(
        OtherCall::listFor(*m_call, m_coordinator->calls(), m_coordinator->rooms(), m_coordinator->roomViews()));

    QList<Dialer::TransferPerson> people;
    // An entry without a number has nothing to transfer to and is skipped; one with 104 gets the
    // detail "Ext 104".
    for (const DirectoryEntry &entry : m_people.value_or(QList<DirectoryEntry>{})) {
        if (entry.number)
            people.append({*entry.number, entry.display_name, QStringLiteral("Ext ") + *entry.number});
    }
    QList<Dialer::TransferGroup> groups;
    for (const RingGroup &group : m_groups.value_or(QList<RingGroup>{})) {
        if (group.number)
            groups.append({group.number, group.name});
    }
    QList<Dialer::TransferRoom> rooms;
    for (const CompanyRoom &room : m_rooms)
        rooms.append({room.number, room.name});
    const auto line = m_coordinator->line();
    // Stays empty until the coordinator knows the line.
    const std::optional<QString> own = line ? std::optional<QString>(line->number) : std::nullopt;
    // Whether the call is held goes into the rows, so they are built anew on each read and not
    // only when the lists change.
    m_targets.setRows(TransferRow::rowsOf(Dialer::transferSections(people, groups, rooms, m_query, own), m_mailboxes,
                                          m_call->isHeld()));
    Q_EMIT changed();
}

QString TransferPickerState::title() const
{
    return QStringLiteral("Transfer ") + (m_call ? m_call->party.name : QString());
}

bool TransferPickerState::showsCalls() const
{
    // A query of spaces alone still shows the calls; typing 10 hides them and leaves the targets.
    return m_otherCalls.rowCount() > 0 && m_query.trimmed().isEmpty();
}

QString TransferPickerState::statusFor(const QString &query, bool loading, bool anyTarget)
{
    // Order matters: any target silences the line, even while lists are loading, and a search is
    // called fruitless only once loading is over.
    if (anyTarget)
        return {};
    if (loading)
        return QStringLiteral("Finding people…");
    const QString trimmed = query.trimmed();
    if (!trimmed.isEmpty())
        return QStringLiteral("Nothing matches “") + trimmed + QStringLiteral("”. Type a whole number to call it.");
    return QStringLiteral("Type a number to transfer to.");
}

QString TransferPickerState::statusLine() const
{
    // The directory's answer, good or failed, ends the loading text, because load() sets m_people
    // before it waits for the groups.
    return statusFor(m_query, !m_people && !m_groups && !m_failed, m_targets.rowCount() > 0);
}

// Returns a copy, so an action keeps its target even if the rows are replaced while done() is
// handled.
std::optional<TransferRow> TransferPickerState::row(const QString &key) const
{
    for (const TransferRow &row : m_targets.rows()) {
        if (row.id == key)
            return row;
    }
    return std::nullopt;
}

void TransferPickerState::transferTo(const QString &key)
{
    const auto target = row(key);
    // A key whose row has gone since it was shown does nothing, and done() is not emitted.
    if (!target || !m_call || !m_coordinator)
        return;
    // Emitted before the request starts, so it says that a choice was made, not that the transfer
    // worked.
    Q_EMIT done();
    detach(
        m_coordinator->transfer(m_call->id, coordinator::Handoff::number(target->target.number, target->target.name)));
}

void TransferPickerState::talkFirst(const QString &key)
{
    const auto target = row(key);
    // Needs no m_call, unlike the other actions: this adds a call and does not transfer the
    // present one.
    if (!target || !target->talksFirst || !m_coordinator)
        return;
    Q_EMIT done();
    CallParty party{target->target.name, target->target.detail, std::nullopt};
    detach(m_coordinator->addCall(target->target.number, std::move(party)));
}

void TransferPickerState::sendToVoicemail(const QString &key)
{
    const auto target = row(key);
    // An empty voicemail code means that the row offers no mailbox.
    if (!target || target->voicemail.isEmpty() || !m_call || !m_coordinator)
        return;
    Q_EMIT done();
    // The call goes to the mailbox code, while the label names the person, as in "Ana’s
    // voicemail".
    const QString label = target->target.name + QStringLiteral("’s voicemail");
    detach(m_coordinator->transfer(m_call->id, coordinator::Handoff::number(target->voicemail, label)));
}

void TransferPickerState::merge(const QString &otherCallId)
{
    if (!m_call || !m_coordinator)
        return;
    for (const OtherCall &other : m_otherCalls.rows()) {
        // An empty merge title means no merge was offered, so such a row is passed over even when
        // its id matches.
        if (other.id != otherCallId || other.mergeTitle.isEmpty())
            continue;
        Q_EMIT done();
        // Into a room, the picker's call joins the other call's conference; otherwise the
        // picker's call hosts the new one.
        auto task = other.room ? m_coordinator->conference(other.id, m_call->id)
                               : m_coordinator->conference(m_call->id, other.id);
        detach(std::move(task));
        return;
    }
}

void TransferPickerState::join(const QString &otherCallId)
{
    if (!m_call || !m_coordinator)
        return;
    for (const OtherCall &other : m_otherCalls.rows()) {
        // Only a row that offers join is accepted; otherwise the loop ends without done() or a
        // request.
        if (other.id != otherCallId || !other.joins)
            continue;
        Q_EMIT done();
        // Hands the picker's call to the other call itself, by id, where transferTo() gives a
        // number.
        detach(m_coordinator->transfer(m_call->id, coordinator::Handoff::call(other.id)));
        return;
    }
}

} // namespace ostrane
