/*
 * Takes a removal from its undo window to the server and folds the answer into the saved contacts.
 * A removal leaves `m_window` for `m_sending`, then runs as a detached coroutine that removes its
 * own entry when it ends. `m_epoch` tells whether an answer still belongs to the signed-in
 * identity, and `m_sendsRunning` counts the sends a flush must wait for.
 */
#include "contacts/store/ContactsStore.h"

#include "calling/media/SignalWait.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/session/QuorvelSession.h"

#include <chrono>

namespace ostrane {

void ContactsStore::scheduleRemoval(ContactRemoval removal, FailureReport failed)
{
    // The window holds one removal under one fixed key, so the earlier one has to leave before the
    // new one is held.
    sendWaitingRemoval();
    m_window.hold(kWaitingKey, WaitingRemoval{std::move(removal), std::move(failed)});
    Q_EMIT waitingChanged();
}

bool ContactsStore::sendWaitingRemoval()
{
    std::optional<WaitingRemoval> waiting = m_window.withdraw(kWaitingKey);
    if (!waiting)
        return false;
    Q_EMIT waitingChanged();
    return startSending(std::move(waiting->removal), std::move(waiting->failed));
}

bool ContactsStore::startSending(ContactRemoval removal, FailureReport failed)
{
    if (!sameSession())
        return false;
    QList<ContactRemoval> sending = m_sending;
    sending.append(removal);
    // The entry must be listed before the send starts: the coroutine runs at once up to its first
    // suspension and may already finish there, which removes the entry.
    setSending(std::move(sending));
    detach(sendRemoval(std::move(removal), std::move(failed)));
    return true;
}

bool ContactsStore::undoRemoval()
{
    if (!m_window.withdraw(kWaitingKey))
        return false;
    Q_EMIT waitingChanged();
    return true;
}

namespace {

/// The removal's request: what it sends, and how its answer reads.
struct RemovalRequest {
    QString path;
    QString method;
    std::optional<JSONObject> body;
};

// `number` must be set for the number and move kinds, and `to` for a move. The deletes carry the
// revision in the query, the move carries both revisions in its body. Contact c1 at revision 4
// gives contacts/c1?revision=4 if `pathSegment` leaves the id unchanged.
RemovalRequest requestFor(const ContactRemoval &removal)
{
    const QString contactPath = u"contacts/"_qs + pathSegment(removal.contact.id);
    const QString revision = QString::number(removal.contact.revision);
    switch (removal.kind) {
    case ContactRemoval::Kind::deleteContact:
        return {contactPath + u"?revision="_qs + revision, QStringLiteral("DELETE"), std::nullopt};
    case ContactRemoval::Kind::number:
        return {contactPath + u"/numbers/"_qs + pathSegment(removal.number->id) + u"?revision="_qs + revision,
                QStringLiteral("DELETE"), std::nullopt};
    case ContactRemoval::Kind::move:
        return {contactPath + u"/numbers/"_qs + pathSegment(removal.number->id) + u"/move"_qs, QStringLiteral("POST"),
                JSONObject{{QStringLiteral("revision"), removal.contact.revision},
                           {QStringLiteral("to_contact_id"), removal.to->id},
                           {QStringLiteral("to_revision"), removal.to->revision}}};
    }
    Q_UNREACHABLE();
}

} // namespace

QCoro::Task<> ContactsStore::sendRemoval(ContactRemoval removal, FailureReport failed)
{
    // The store can be destroyed during an await, so members are touched afterwards only once
    // `self` has been tested.
    QPointer self(this);
    QPointer<QuorvelSession> session = m_session;
    const quint64 epoch = m_epoch;
    // Counted before the first suspension, so `flushRemovals` already sees a send it has just
    // started.
    ++m_sendsRunning;
    // Each send clears only its own entry of `sending`, so overlapping removals stay hidden
    // until their own answers arrive.
    const auto finish = [self, removal, epoch] {
        if (!self)
            return;
        // After a reset the list belongs to another session and is left alone, but the count below
        // still has to drop.
        if (self->current(epoch)) {
            QList<ContactRemoval> sending = self->m_sending;
            const qsizetype at = sending.indexOf(removal);
            if (at >= 0)
                sending.removeAt(at);
            self->setSending(std::move(sending));
        }
        // The count drops before the signal, because `flushRemovals` reads it when the signal
        // wakes it.
        --self->m_sendsRunning;
        Q_EMIT self->sendingChanged();
    };
    std::exception_ptr failure;
    try {
        if (!session)
            throw CancelledError();
        RemovalRequest request = requestFor(removal);
        switch (removal.kind) {
        case ContactRemoval::Kind::deleteContact:
            co_await session->send(std::move(request.path), std::move(request.method));
            if (self && self->current(epoch))
                forget(removal.contact.id);
            break;
        case ContactRemoval::Kind::number: {
            const std::optional<Contact> now = co_await session->tenantRequest<std::optional<Contact>>(
                std::move(request.path), std::move(request.method));
            if (self && self->current(epoch)) {
                // An answer without a contact means that nothing of it is left to show.
                if (now)
                    remember(*now);
                else
                    forget(removal.contact.id);
            }
            break;
        }
        case ContactRemoval::Kind::move: {
            const ContactMoved moved = co_await session->tenantRequest<ContactMoved>(
                std::move(request.path), std::move(request.method), std::move(request.body));
            if (self && self->current(epoch)) {
                remember(moved.to);
                if (moved.source)
                    remember(*moved.source);
                else
                    forget(removal.contact.id);
            }
            break;
        }
        }
        // The answer is folded in before `finish` stops hiding the item, so the old state does not
        // reappear in between.
        if (self && self->current(epoch))
            backgroundRefresh();
        finish();
        co_return;
    } catch (const CancelledError &) {
        finish();
        co_return;
    } catch (...) {
        // A coroutine cannot await inside a catch block, so the exception is carried out of it.
        failure = std::current_exception();
    }
    if (!self || !current(epoch)) {
        finish();
        co_return;
    }
    // Show the item again at once; the list is current once the refresh ends.
    {
        // The entry goes early here; the `at >= 0` test in `finish` covers its being gone already.
        QList<ContactRemoval> sending = m_sending;
        const qsizetype at = sending.indexOf(removal);
        if (at >= 0)
            sending.removeAt(at);
        setSending(std::move(sending));
    }
    // The refresh comes before the report, so the failure text appears over a current list. The
    // session may change meanwhile, hence the second check.
    co_await refresh();
    if (self && current(epoch) && failed)
        failed(removal.failureText(failure));
    finish();
}

QCoro::Task<> ContactsStore::flushRemovals()
{
    QPointer self(this);
    sendWaitingRemoval();
    // A signal may come from one send among several: with two running, the first end leaves the
    // count at 1 and the loop waits again.
    while (self && m_sendsRunning > 0)
        co_await SignalWait(this, &ContactsStore::sendingChanged, std::chrono::minutes(2));
}

} // namespace ostrane
