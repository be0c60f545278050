// What the messaging store sends: replies and new texts (multipart, under an idempotency key),
// team notes and attachment downloads.

#include "messaging/store/MessagingStore.h"

#include "foundation/api/APIError.h"
#include "foundation/api/EnvelopeReader.h"
#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/pipeline/SessionRequest.h"
#include "foundation/session/QuorvelSession.h"
#include "messaging/images/MessageImages.h"

#include <QLoggingCategory>
#include <QScopeGuard>

Q_LOGGING_CATEGORY(lcMessagingSend, "ostrane.messaging.sending")

namespace ostrane {

namespace {

// Each image becomes its own part under the same field name "images", in the order of the list.
// The fields and the images are handed over by the caller, so a reply and a new text share one
// form layout.
MultipartForm textForm(QList<QPair<QString, QString>> fields, const QList<MessageImage> &images)
{
    MultipartForm form;
    form.boundary = MultipartForm::newBoundary();
    form.fields = std::move(fields);
    for (const MessageImage &image : images)
        form.files.append({QStringLiteral("images"), image.name, image.mimeType, image.data});
    return form;
}

} // namespace

// The arguments are taken by value because they must live in the coroutine's frame while the
// request is out; a reference to a caller's temporary could dangle by then. The bytes that come
// back are still undecoded, so each caller decides what an unreadable reply means. A request error
// passes through to the caller.
QCoro::Task<QByteArray> MessagingStore::send(QString path, QString method, std::optional<JSONObject> body,
                                             std::optional<MultipartForm> form, QMap<QString, QString> headers,
                                             std::optional<qint64> maxReplyBytes)
{
    // A store without a live session throws here, before a request is built. Callers that want a
    // quiet exit check m_session themselves first.
    QPointer<QuorvelSession> session = m_session;
    if (!session)
        throw CancelledError();
    SessionRequest sent{.path = std::move(path),
                        .method = std::move(method),
                        .json = std::move(body),
                        .multipart = std::move(form),
                        .headers = std::move(headers),
                        .maxReplyBytes = maxReplyBytes};
    co_return co_await session->authenticated(std::move(sent));
}

// False means nothing was sent, for want of a session or a path. True means the request completed;
// a request that fails throws instead, so false never stands for a failure.
QCoro::Task<bool> MessagingStore::sendIfSignedIn(QString subPath, QString method)
{
    const std::optional<QString> path = m_session ? messagingPath(subPath) : std::nullopt;
    if (!path)
        co_return false;
    co_await send(*path, std::move(method));
    co_return true;
}

// Raises the sending flag and lowers it again only when the request throws. After a success the
// flag stays up, and the caller must lower it once its own reloads are done; both sendReply and
// sendNew do so. An empty result therefore means "sent, but the stored message is not known",
// while a failed send always arrives as an exception.
QCoro::Task<std::optional<Message>> MessagingStore::postText(QString path, MultipartForm form, QString key)
{
    // Both are taken before the first suspension. Afterwards `self` tells whether the store still
    // exists, and the generation whether it is still in the state that started this send.
    QPointer self(this);
    const QUuid generation = m_generation;
    setSending(true);
    QMap<QString, QString> headers{{QStringLiteral("Idempotency-Key"), key}};
    QByteArray reply;
    try {
        reply =
            co_await send(std::move(path), QStringLiteral("POST"), std::nullopt, std::move(form), std::move(headers));
    } catch (...) {
        // With a new generation the flag may already belong to another send, so this one leaves it
        // alone.
        if (self && generation == self->m_generation)
            self->setSending(false);
        throw;
    }
    try {
        co_return decodeEnvelope<Message>(reply);
    } catch (const ValidationError &) {
        // The server answered 2xx: it has the text. Reporting a failure here would invite a
        // second send; the reloads that follow show the text as stored.
        qCWarning(lcMessagingSend) << "a sent text's reply could not be read";
        co_return std::nullopt;
    }
}

// Sends the open thread's draft. If the send throws, forgetSent is not reached: the draft stays
// with its key, and pressing Send again repeats the same submission.
QCoro::Task<> MessagingStore::sendReply(std::optional<QString> fromNumberID)
{
    if (!m_session || !m_threadID || m_drafts.draft(*m_threadID).isBlank())
        co_return;
    // Copied because another thread may be opened during the awaits below, while the draft to
    // settle and forget is still this one's.
    const QString threadId = *m_threadID;
    const std::optional<QString> path =
        messagingPath(QStringLiteral("conversations/") + pathSegment(threadId) + QStringLiteral("/messages"));
    if (!path)
        co_return;
    QPointer self(this);
    const QUuid generation = m_generation;
    // Taken only after the early exits, so a press that sends nothing neither creates a key nor
    // marks the thread as on its way. The returned copy is what goes out and what forgetSent later
    // compares with, whatever is typed in the meantime.
    const ReplyDraft sent = m_drafts.sending(threadId);
    // Runs on every way out, exceptions included. The drafts are a member of the store, which may
    // be destroyed during an await, so they are reached through a guarded pointer.
    const auto settle = qScopeGuard([drafts = QPointer(&m_drafts), threadId] {
        if (drafts)
            drafts->settled(threadId);
    });
    QList<QPair<QString, QString>> fields{{QStringLiteral("body"), sent.text}};
    if (fromNumberID)
        fields.append({QStringLiteral("from_number_id"), *fromNumberID});
    MultipartForm form = textForm(std::move(fields), sent.images);
    const std::optional<Message> stored = co_await postText(*path, std::move(form), sent.key.value_or(QString()));
    if (!self || generation != m_generation)
        co_return;
    // The sent thread's draft goes even when another thread is open by now: a later press there
    // must be a new text, not this one again.
    m_drafts.forgetSent(threadId, sent);
    // The list and the thread are reloaded only while the sent thread is still the open one.
    if (m_threadID == threadId) {
        if (stored && m_thread) {
            // A reload that ran while the send was out may already have brought this message in.
            // Comparing ids keeps it from being shown twice.
            const bool known = std::any_of(m_thread->messages.cbegin(), m_thread->messages.cend(),
                                           [&stored](const Message &message) { return message.id == stored->id; });
            if (!known) {
                MessageThread thread = *m_thread;
                // The stored text goes to the front of the list and is visible before the reload
                // below has its answer.
                thread.messages.prepend(*stored);
                setThread(std::move(thread));
            }
        }
        co_await loadThread();
        if (!self)
            co_return;
        co_await loadThreads();
        if (!self)
            co_return;
    }
    // Checked again because the generation may have changed during the reloads.
    if (generation == m_generation)
        setSending(false);
}

// The caller supplies the key, so repeating a failed text under the same key is up to the caller.
// `draftId` ties the attempt to its entry in m_newTextsOut and to the kept copy.
QCoro::Task<> MessagingStore::sendNew(QString to, QString body, QString fromNumberID, QString key, QString draftId)
{
    const std::optional<QString> path = m_session ? messagingPath(QStringLiteral("messages")) : std::nullopt;
    if (!path)
        co_return;
    QPointer self(this);
    const QUuid generation = m_generation;
    // Must come before the append below, which moves `to`, `body` and `fromNumberID` away; built
    // later, the form would be made from moved-from strings.
    MultipartForm form = textForm(
        {{QStringLiteral("to"), to}, {QStringLiteral("body"), body}, {QStringLiteral("from_number_id"), fromNumberID}},
        {});
    m_newTextsOut.append({.user_id = {},
                          .tenant_id = {},
                          .draft_id = draftId,
                          .to = std::move(to),
                          .text = std::move(body),
                          .from_number_id = std::move(fromNumberID),
                          .key = key});
    // The entry lists a text on its way, so it goes on success and on failure alike. It is found
    // by draft id, not by position, since the list may change during the awaits.
    const auto settle = qScopeGuard([self, draftId] {
        if (self)
            self->m_newTextsOut.removeIf([&draftId](const KeptNewText &text) { return text.draft_id == draftId; });
    });
    const std::optional<Message> stored = co_await postText(*path, std::move(form), key);
    if (!self)
        co_return;
    // Done before the generation check: the server has the text, so its kept copy must go even if
    // the store has moved on. A failed send throws above and leaves the copy in place.
    forgetKeptNewText(draftId);
    if (generation != m_generation)
        co_return;
    // Without a readable reply there is no conversation id to open, and only the thread list is
    // read again.
    if (stored) {
        co_await openThread(stored->conversation_id);
        if (!self)
            co_return;
    }
    co_await loadThreads();
    if (self && generation == m_generation)
        setSending(false);
}

// Unlike a text, a note carries no idempotency key and does not touch the sending flag. A request
// that fails throws before the reload.
QCoro::Task<> MessagingStore::addNote(QString text)
{
    if (!m_session || !m_threadID)
        co_return;
    const std::optional<QString> path =
        messagingPath(QStringLiteral("conversations/") + pathSegment(*m_threadID) + QStringLiteral("/notes"));
    if (!path)
        co_return;
    QPointer self(this);
    JSONObject body{{QStringLiteral("body"), text}};
    const QByteArray reply = co_await send(*path, QStringLiteral("POST"), std::move(body));
    try {
        (void)decodeEnvelope<ConversationNote>(reply);
    } catch (const ValidationError &) {
        // A 2xx reply: the note is stored; the reload shows it.
        qCWarning(lcMessagingSend) << "an added note's reply could not be read";
    }
    if (self)
        co_await loadThread();
}

// A missing session or path is reported as a 401 error, because the caller expects bytes and an
// empty array would look like an empty attachment.
QCoro::Task<QByteArray> MessagingStore::loadMedia(QString mediaId)
{
    const std::optional<QString> path =
        m_session ? messagingPath(QStringLiteral("media/") + pathSegment(mediaId)) : std::nullopt;
    if (!path)
        throw APIError(401);
    QMap<QString, QString> noHeaders;
    // The last argument caps the size of the reply for this download.
    co_return co_await send(*path, QStringLiteral("GET"), std::nullopt, std::nullopt, std::move(noHeaders),
                            MessageImages::kMaxAttachmentBytes);
}

} // namespace ostrane
