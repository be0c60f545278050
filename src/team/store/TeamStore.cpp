/*
 * Keeps the coworker list and the running calls current from full reads over the session and, for
 * the calls, from change records handed to receive(). A record is applied at once when a snapshot
 * is held and no read is out; otherwise it waits in m_arriving until adoptSnapshot() replays the
 * queue on a new snapshot. Both paths go through applyDeltas(), and a new calls state ends in
 * storeCalls(), which keeps the serial and the touched ids in step with it. When a record does not
 * connect, receive() asks for a full read through the installed callback.
 */
#include "team/store/TeamStore.h"

#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Errors.h"
#include "foundation/dates/QuorvelDate.h"
#include "foundation/session/QuorvelSession.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace ostrane {

namespace {

/// A call's start as a sort key: milliseconds since 1970, the lowest value when unreadable.
qint64 startKey(const ActiveCalls::Call &call)
{
    const auto started = QuorvelDate::parse(call.started_at);
    return started ? started->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

/// Sorts stably by start, then id, parsing each start once.
QList<ActiveCalls::Call> sortedCalls(QList<ActiveCalls::Call> calls)
{
    // The sort moves positions, not calls, so keys[i] keeps matching calls[i]. With starts 200,
    // 100 and an unreadable one, the order becomes 2, 1, 0: the unreadable start has the lowest
    // key and comes first.
    std::vector<qint64> keys;
    keys.reserve(std::size_t(calls.size()));
    for (const auto &call : std::as_const(calls))
        keys.push_back(startKey(call));
    std::vector<qsizetype> order(std::size_t(calls.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const qint64 ka = keys[std::size_t(a)];
        const qint64 kb = keys[std::size_t(b)];
        if (ka != kb)
            return ka < kb;
        return calls.at(a).id < calls.at(b).id;
    });
    QList<ActiveCalls::Call> out;
    out.reserve(calls.size());
    // Each position occurs once in `order`, so no call is moved from twice.
    for (const qsizetype i : order)
        out.append(std::move(calls[i]));
    return out;
}

} // namespace

TeamStore::TeamStore(QObject *parent)
    : QObject(parent)
{
}

TeamStore::~TeamStore() = default;

void TeamStore::setPeople(std::optional<QList<DirectoryEntry>> people)
{
    if (assignIfChanged(m_people, std::move(people)))
        Q_EMIT peopleChanged();
}

void TeamStore::setCalls(std::optional<ActiveCalls> calls)
{
    storeCalls(std::move(calls), std::nullopt);
}

void TeamStore::storeCalls(std::optional<ActiveCalls> calls, std::optional<QSet<QString>> touched)
{
    if (!assignIfChanged(m_calls, std::move(calls)))
        return;
    // Settled before the signal, so a slot reads a serial and touched ids that belong to the new
    // calls. An equal state has already returned above and leaves both as they were.
    m_touched = std::move(touched);
    ++m_callsSerial;
    Q_EMIT callsChanged();
}

void TeamStore::setStale(bool stale)
{
    if (assignIfChanged(m_stale, stale))
        Q_EMIT staleChanged();
}

void TeamStore::setCallsStale(bool stale)
{
    if (assignIfChanged(m_callsStale, stale))
        Q_EMIT callsStaleChanged();
}

void TeamStore::setMayListen(bool mayListen)
{
    if (assignIfChanged(m_mayListen, mayListen))
        Q_EMIT mayListenChanged();
}

void TeamStore::readAgain()
{
    if (m_readAgain)
        m_readAgain();
}

QCoro::Task<> TeamStore::readCalls(QuorvelSession *session)
{
    QPointer self(this);
    // A count and not a flag, because reads can overlap: receive() queues records until the last
    // read has ended.
    ++m_reading;
    try {
        ActiveCalls snapshot = co_await session->tenantRequest<ActiveCalls>(QStringLiteral("active-calls"));
        if (!self)
            co_return;
        self->adoptSnapshot(std::move(snapshot));
        --self->m_reading;
    } catch (...) {
        // Without this step on failure, receive() would go on queueing for good. The waiting
        // records stay for the next read.
        if (self)
            --self->m_reading;
        throw;
    }
}

QCoro::Task<> TeamStore::readPeople(QuorvelSession *session)
{
    QPointer self(this);
    try {
        auto people =
            co_await session->request<std::optional<QList<DirectoryEntry>>>(QStringLiteral("extension-directory"));
        if (!self)
            co_return;
        self->setPeople(std::move(people));
        if (assignIfChanged(self->m_peopleFailed, false))
            Q_EMIT self->peopleFailedChanged();
    } catch (...) {
        // Counts as failed only when there is no list to show: a failed refresh over a held list
        // leaves the flag false.
        if (self && assignIfChanged(self->m_peopleFailed, !self->m_people.has_value()))
            Q_EMIT self->peopleFailedChanged();
        throw;
    }
}

void TeamStore::adoptSnapshot(ActiveCalls snapshot)
{
    // The queue is emptied before anyone is told of the new calls. With a snapshot at version 7
    // and records 6 to 7, 7 to 8 and 8 to 9, the first is skipped and the other two bring it to 9.
    const QList<CallsChanged> queued = std::exchange(m_arriving, {});
    auto brought = applyDeltas(snapshot, queued);
    // applyDeltas() worked on a copy, so when the records do not connect the snapshot is still
    // whole and is stored as it was read.
    setCalls(brought ? std::move(brought) : std::move(snapshot));
}

void TeamStore::receive(const QByteArray &payload)
{
    CallsChanged record;
    try {
        record = json::decodeBytes<CallsChanged>(payload);
    } catch (const DecodeError &) {
        // What the record changed is unknown, so the held calls can no longer be followed step by
        // step.
        readAgain();
        return;
    }
    if (m_reading != 0 || !m_calls) {
        m_arriving.append(std::move(record));
        // The oldest go first: a 51st record pushes out the first, the one a coming snapshot is
        // likeliest to contain already.
        if (m_arriving.size() > kMaxArriving)
            m_arriving.remove(0, m_arriving.size() - kMaxArriving);
        return;
    }
    auto brought = applyDeltas(*m_calls, {record});
    if (!brought) {
        readAgain();
        return;
    }
    // A record that ends the live state clears every call.
    std::optional<QSet<QString>> touched;
    if (brought->live && brought->calls)
        touched = touchedBy(record);
    storeCalls(std::move(brought), std::move(touched));
}

std::optional<ActiveCalls> TeamStore::applyDeltas(ActiveCalls state, const QList<CallsChanged> &records)
{
    for (const CallsChanged &record : records) {
        if (!state.version)
            return std::nullopt;
        // Tested before the gap check, so an old or repeated record is passed over even when its
        // `from` does not match or it asks for a read.
        if (record.version <= *state.version)
            continue;
        // `from` must equal the held version: at 7, a record from 8 to 9 means that the step from
        // 7 to 8 was missed.
        if (record.from != *state.version || record.read_again.value_or(false) || !record.live)
            return std::nullopt;
        if (!*record.live) {
            state.live = false;
            // The version still advances below, so the chain goes on. A later live record then
            // finds no call list and yields none, which leads to a full read.
            state.calls.reset();
            state.on_a_call.reset();
            state.version = record.version;
            continue;
        }
        if (!state.calls)
            return std::nullopt;
        // New and changed calls take one path: every named id is dropped, then the changed calls
        // are appended. From A, B and C, with B removed and C and D changed, the result is A, C
        // and D, in start order.
        QSet<QString> replaced;
        if (record.removed) {
            for (const QString &id : *record.removed)
                replaced.insert(id);
        }
        const QList<ActiveCalls::Call> changed = record.changed.value_or(QList<ActiveCalls::Call>());
        for (const auto &call : changed)
            replaced.insert(call.id);
        QList<ActiveCalls::Call> next;
        next.reserve(state.calls->size() + changed.size());
        for (auto &call : *state.calls) {
            if (!replaced.contains(call.id))
                next.append(std::move(call));
        }
        // The legs' listen flags stay as the server sent them: it alone decides who may listen.
        next.append(changed);
        state.live = true;
        state.calls = sortedCalls(std::move(next));
        // A record without this list empties it; the held one is not kept.
        state.on_a_call = record.on_a_call.value_or(QStringList());
        state.version = record.version;
    }
    return state;
}

QSet<QString> TeamStore::touchedBy(const CallsChanged &record)
{
    // An id named in both lists is kept once, and a missing list adds nothing.
    QSet<QString> touched;
    for (const QString &id : record.removed.value_or(QStringList()))
        touched.insert(id);
    for (const ActiveCalls::Call &call : record.changed.value_or(QList<ActiveCalls::Call>()))
        touched.insert(call.id);
    return touched;
}

} // namespace ostrane
