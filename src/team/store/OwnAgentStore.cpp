/*
 * Keeps the user's agent record in step with the server through reads and status changes that can
 * overlap. Requests note counters before they are sent and compare them afterwards: a changed
 * generation means clear() ran and the answer is dropped, and a changed status count keeps a read
 * from overwriting a newer choice. setStatus() shows the new status at once, then takes over the
 * server's record or puts the old status back. The fields behind the signals are written through
 * setters that tell only of a real change.
 */
#include "team/store/OwnAgentStore.h"

#include "foundation/api/APIError.h"
#include "foundation/api/JSONValue.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Errors.h"
#include "foundation/core/UserText.h"
#include "foundation/session/QuorvelSession.h"

#include <QPointer>

namespace ostrane {

namespace {

/// The undo of a change: the previous status, without an undo of its own.
QCoro::Task<> undoAgentStatus(QPointer<OwnAgentStore> store, AgentStatus previous, QuorvelSession *session,
                              StatusToast toast)
{
    // The toast can outlive the store, so the undo does nothing once the store is gone.
    if (store)
        co_await store->setStatus(previous, session, std::move(toast), false);
}

} // namespace

OwnAgentStore::OwnAgentStore(QObject *parent)
    : QObject(parent)
{
}

OwnAgentStore::~OwnAgentStore() = default;

void OwnAgentStore::setAgent(std::optional<OwnAgentRecord> agent)
{
    if (assignIfChanged(m_agent, std::move(agent)))
        Q_EMIT agentChanged();
}

void OwnAgentStore::setNotAnAgent(bool notAnAgent)
{
    if (assignIfChanged(m_notAnAgent, notAnAgent))
        Q_EMIT notAnAgentChanged();
}

void OwnAgentStore::setLoading(bool loading)
{
    if (assignIfChanged(m_loading, loading))
        Q_EMIT loadingChanged();
}

void OwnAgentStore::setError(std::optional<QString> error)
{
    if (assignIfChanged(m_error, std::move(error)))
        Q_EMIT errorChanged();
}

void OwnAgentStore::setSaving(bool saving)
{
    if (assignIfChanged(m_saving, saving))
        Q_EMIT savingChanged();
}

void OwnAgentStore::clear()
{
    // Raised before the setters signal, so that requests still out no longer match. Those requests
    // then skip their own resets, which is why loading and saving are taken down here.
    ++m_generation;
    setAgent(std::nullopt);
    setNotAnAgent(false);
    setLoading(false);
    setError(std::nullopt);
    setSaving(false);
}

QCoro::Task<> OwnAgentStore::refresh(QuorvelSession *session)
{
    const auto &user = session->user();
    // Decided locally, without a request. An older error is cleared because having no agent is an
    // answer, not a failure.
    if (!user || !user->hasService(QuorvelUser::Service::contact_center)) {
        setAgent(std::nullopt);
        setNotAnAgent(true);
        setError(std::nullopt);
        co_return;
    }
    QPointer self(this);
    const quint64 generation = m_generation;
    // setStatus() raises this count, so a different value after the await shows that a change
    // began during the read.
    const quint64 changes = m_statusChanges;
    setLoading(true);
    try {
        auto agent = co_await session->request<std::optional<OwnAgentRecord>>(QStringLiteral("me/agent"));
        if (!self || self->m_generation != generation)
            co_return;
        // A status chosen while the read was out is newer than what the read saw.
        if (self->m_statusChanges == changes && !self->m_saving)
            self->setAgent(std::move(agent));
        // Runs even when the answer's record was passed over above, because the read itself
        // succeeded.
        self->setNotAnAgent(false);
        self->setError(std::nullopt);
        self->setLoading(false);
    } catch (const APIError &error) {
        // After a clear() this failure belongs to the forgotten state, so the caller gets a
        // cancellation, which load() swallows without setting an error.
        if (!self || self->m_generation != generation)
            throw CancelledError();
        self->setLoading(false);
        if (error.status() != 404)
            throw;
        self->setAgent(std::nullopt);
        self->setNotAnAgent(true);
        self->setError(std::nullopt);
    } catch (...) {
        if (self && self->m_generation == generation)
            self->setLoading(false);
        throw;
    }
}

QCoro::Task<> OwnAgentStore::load(QuorvelSession *session)
{
    QPointer self(this);
    std::optional<QString> failure;
    try {
        co_await refresh(session);
    } catch (const CancelledError &) {
        co_return;
    } catch (...) {
        failure = userText(std::current_exception()).value_or(QString());
    }
    // refresh() clears the error itself when its answer is accepted, so only a failure is written
    // here.
    if (self && failure)
        self->setError(failure);
}

QCoro::Task<> OwnAgentStore::setStatus(AgentStatus status, QuorvelSession *session, StatusToast toast, bool undoable)
{
    // Allowing one change at a time means that `previous` below is a settled status and not
    // another change's optimistic one.
    if (!m_agent || m_agent->status == status || m_saving)
        co_return;
    QPointer self(this);
    ++m_statusChanges;
    const quint64 generation = m_generation;
    const AgentStatus previous = m_agent->status;
    // Only the status is altered in the copy, so the queues and the rest of the record stay in
    // place while the request is out.
    OwnAgentRecord optimistic = *m_agent;
    optimistic.status = status;
    setAgent(std::move(optimistic));
    setSaving(true);
    std::optional<QString> failure;
    try {
        JSONObject body{{QStringLiteral("status"), json::enumText(status)}};
        auto answer =
            co_await session->request<OwnAgentRecord>(QStringLiteral("me/agent"), QStringLiteral("PATCH"), body);
        if (!self || self->m_generation != generation)
            co_return;
        self->setAgent(std::move(answer));
        if (toast) {
            std::function<QCoro::Task<>()> undo;
            if (undoable) {
                // The undo holds the status from before this change: after going from available to
                // on break, it sends available again.
                undo = [self, previous, session, toast] { return undoAgentStatus(self, previous, session, toast); };
            }
            toast(sentence(status), false, std::move(undo));
        }
        self->setSaving(false);
        co_return;
    } catch (...) {
        failure = userText(std::current_exception()).value_or(QString());
    }
    if (!self || self->m_generation != generation)
        co_return;
    // A refresh() during the request can have set the record to none, on a 404 for example, and
    // then there is nothing to restore. Otherwise only the status goes back, on the record held
    // now.
    if (self->m_agent) {
        OwnAgentRecord restored = *self->m_agent;
        restored.status = previous;
        self->setAgent(std::move(restored));
    }
    // Only the catch above leads here, so `failure` holds a value, though its text may be empty.
    if (toast)
        toast(QStringLiteral("Couldn\u2019t change your status. ") + *failure, true, {});
    self->setSaving(false);
}

QString OwnAgentStore::label(AgentStatus status)
{
    switch (status) {
    case AgentStatus::available:
        return QStringLiteral("Available");
    case AgentStatus::onBreak:
        return QStringLiteral("On break");
    case AgentStatus::loggedOut:
        return QStringLiteral("Logged out");
    }
    return {};
}

QString OwnAgentStore::sentence(AgentStatus status)
{
    switch (status) {
    case AgentStatus::available:
        return QStringLiteral("You're available");
    case AgentStatus::onBreak:
        return QStringLiteral("You're on break");
    case AgentStatus::loggedOut:
        return QStringLiteral("You're logged out of your queues");
    }
    return {};
}

QString OwnAgentStore::queueSummary(const OwnAgentRecord &agent)
{
    if (agent.queues.isEmpty())
        return QStringLiteral("In no queue yet");
    // The names keep the record's order and are neither sorted nor stripped of duplicates.
    QStringList names;
    for (const auto &queue : agent.queues)
        names.append(queue.name);
    return names.join(QStringLiteral(", "));
}

} // namespace ostrane
