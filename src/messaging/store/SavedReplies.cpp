/*
 * Reads, writes and deletes saved replies through one private `send`, which gives an empty
 * optional when there was no path to send to. Each public operation treats that as a quiet end,
 * while request errors travel on as exceptions. Changes to the list pass through `setList`, the
 * one place that emits `changed`. A generation counter, raised by `reset`, lets `load` recognize
 * an answer that belongs to an earlier state.
 */
#include "messaging/store/SavedReplies.h"

#include "foundation/api/EnvelopeReader.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/core/UserText.h"
#include "foundation/pipeline/SessionRequest.h"
#include "foundation/session/QuorvelSession.h"
#include "messaging/store/MessagingPath.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSavedReplies, "ostrane.messaging.savedreplies")

namespace ostrane {

SavedReplies::~SavedReplies() = default;

void SavedReplies::setList(QList<SavedReply> list)
{
    if (assignIfChanged(m_list, std::move(list)))
        Q_EMIT changed();
}

void SavedReplies::reset()
{
    // A `load` still waiting holds the old number and will discard its list. Dropping the session
    // alone would not stop an answer already on its way.
    ++m_generation;
    m_session = nullptr;
    setList({});
}

QCoro::Task<std::optional<QByteArray>> SavedReplies::send(QString subPath, QString method,
                                                          std::optional<JSONObject> body)
{
    QPointer<QuorvelSession> session = m_session;
    const std::optional<QString> path = messagingPath(session, QStringLiteral("saved-replies") + subPath);
    if (!path)
        co_return std::nullopt;
    co_return co_await session->authenticated({.path = *path, .method = std::move(method), .json = std::move(body)});
}

QCoro::Task<> SavedReplies::load()
{
    QPointer self(this);
    const quint64 generation = m_generation;
    const std::optional<QByteArray> reply = co_await send(QString(), QStringLiteral("GET"));
    if (!reply)
        co_return;
    // Decoded before the generation check, so an unreadable answer throws even if its list would
    // have been dropped.
    QList<SavedReply> list = decodeEnvelope<QList<SavedReply>>(*reply);
    if (self && generation == m_generation)
        setList(std::move(list));
}

// An empty result means there is nothing to tell: either all went well or no request was made. A
// failed write throws before the list is read again.
QCoro::Task<std::optional<QString>> SavedReplies::save(std::optional<QString> id, QString name, QString body)
{
    QPointer self(this);
    JSONObject fields{{QStringLiteral("name"), name}, {QStringLiteral("body"), body}};
    QString subPath = id ? QStringLiteral("/") + pathSegment(*id) : QString();
    const std::optional<QByteArray> reply =
        co_await send(std::move(subPath), id ? QStringLiteral("PATCH") : QStringLiteral("POST"), std::move(fields));
    // `load` below uses this object, which may have been destroyed during the request.
    if (!reply || !self)
        co_return std::nullopt;
    try {
        (void)decodeEnvelope<SavedReply>(*reply);
    } catch (const ValidationError &) {
        // A 2xx reply: the server has the reply; the list read below shows it as stored.
        qCWarning(lcSavedReplies) << "a saved reply's answer could not be read";
    }
    // The error is held rather than thrown, since a caller that saw an exception might save again
    // and create a second entry. If userText has no words for it, no note is returned.
    std::exception_ptr failure;
    try {
        co_await load();
    } catch (...) {
        failure = std::current_exception();
    }
    const std::optional<QString> text = failure ? userText(failure) : std::nullopt;
    if (!text)
        co_return std::nullopt;
    co_return QStringLiteral("The reply was saved, but the list couldn\u2019t be loaded again: ") + *text;
}

QCoro::Task<> SavedReplies::remove(QString id)
{
    QPointer self(this);
    if (!co_await send(QStringLiteral("/") + pathSegment(id), QStringLiteral("DELETE")) || !self)
        co_return;
    // Copied after the answer arrived, so a list loaded meanwhile is the one that is trimmed.
    // After a `reset` it is empty and stays so.
    QList<SavedReply> list = m_list;
    list.removeIf([&id](const SavedReply &reply) { return reply.id == id; });
    setList(std::move(list));
}

} // namespace ostrane
