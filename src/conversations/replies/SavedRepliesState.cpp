/*
 * Holds the editor of saved replies and passes its work to the store, whose list is read afresh on
 * each call. Adding or changing opens the editor, and a successful save or a cancel closes it; a
 * failed save keeps it open with its text. Store tasks pass through failureOf first, so their
 * exceptions arrive as values: an empty optional for success, a text for failure. Whether the
 * editor is open follows from m_adding and m_editingID together.
 */
#include "conversations/replies/SavedRepliesState.h"
#include "conversations/thread/TaskOutcome.h"

#include "foundation/core/Detach.h"
#include "foundation/core/TextCharacters.h"
#include "foundation/core/UserText.h"

#include <QCoro/QCoroTask>

namespace ostrane {

namespace {

/// The text of a failure, none after a success (and the empty text for a cancellation).
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<> work)
{
    // Named first: g++ 12 destroys a temporary argument inside co_await twice.
    QCoro::Task<TaskOutcome> outcome = outcomeOf(std::move(work));
    const std::exception_ptr failure = (co_await std::move(outcome)).failure;
    if (!failure)
        co_return std::nullopt;
    // A failure without a user text becomes an empty string, not an empty optional, so callers
    // still take it for a failure.
    co_return userText(failure).value_or(QString());
}

// Drops the text a finished save may return, while an exception thrown by the save still passes
// through to failureOf.
QCoro::Task<> saving(QCoro::Task<std::optional<QString>> work)
{
    // A save the server took counts, even when the list could not be read again after it.
    (void)co_await std::move(work);
}

} // namespace

SavedRepliesState::SavedRepliesState(QObject *parent)
    : QObject(parent)
{
}

SavedRepliesState::~SavedRepliesState() = default;

void SavedRepliesState::setStore(MessagingStore *store)
{
    if (m_store == store)
        return;
    // Without this, a store that was swapped out would go on triggering storeChanged here.
    disconnect(m_following);
    m_store = store;
    if (m_store)
        m_following = connect(&m_store->savedReplies(), &SavedReplies::changed, this, &SavedRepliesState::storeChanged);
    Q_EMIT storeChanged();
}

QVariantList SavedRepliesState::replies() const
{
    QVariantList replies;
    if (!m_store)
        return replies;
    for (const SavedReply &reply : m_store->savedReplies().list())
        replies.append(QVariantMap{{u"id"_qs, reply.id}, {u"name"_qs, reply.name}, {u"body"_qs, reply.body}});
    return replies;
}

void SavedRepliesState::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void SavedRepliesState::setBody(const QString &body)
{
    if (m_body == body)
        return;
    m_body = body;
    Q_EMIT changed();
}

bool SavedRepliesState::canSave() const
{
    const QString name = m_name.trimmed();
    // Length is counted in graphemes, so an emoji built of several code units counts once: a
    // trimmed name of 40 passes, one of 41 does not.
    return !m_saving && !name.isEmpty() && graphemes(name).size() <= kMaxNameCharacters && !m_body.trimmed().isEmpty();
}

void SavedRepliesState::load()
{
    // The failure text is dropped, so a failed load leaves m_error as it was.
    if (m_store)
        detach(failureOf(m_store->savedReplies().load()));
}

void SavedRepliesState::add()
{
    m_adding = true;
    m_editingID.reset();
    m_name.clear();
    m_body.clear();
    Q_EMIT changed();
}

void SavedRepliesState::change(const QString &replyId)
{
    if (!m_store)
        return;
    // The reply's texts are copied into the editor, so typing leaves the store's list alone until
    // a save; an unknown id changes nothing.
    for (const SavedReply &reply : m_store->savedReplies().list()) {
        if (reply.id == replyId) {
            m_editingID = reply.id;
            m_name = reply.name;
            m_body = reply.body;
            Q_EMIT changed();
            return;
        }
    }
}

void SavedRepliesState::cancel()
{
    m_adding = false;
    m_editingID.reset();
    m_error.reset();
    Q_EMIT changed();
}

void SavedRepliesState::save()
{
    if (!m_store || !canSave())
        return;
    // Set before the task starts, this makes canSave false, so a second save returns early until
    // the first has ended.
    m_saving = true;
    Q_EMIT changed();
    // The id is empty while adding and names the reply while changing. With this object as the
    // context, the callback does not run once the object is gone.
    QCoro::connect(failureOf(saving(m_store->savedReplies().save(m_editingID, m_name.trimmed(), m_body.trimmed()))),
                   this, [this](const std::optional<QString> &failure) {
                       m_saving = false;
                       if (failure) {
                           m_error = *failure;
                       } else {
                           m_adding = false;
                           m_editingID.reset();
                           m_error.reset();
                       }
                       Q_EMIT changed();
                   });
}

void SavedRepliesState::remove(const QString &replyId)
{
    if (!m_store)
        return;
    QCoro::connect(failureOf(m_store->savedReplies().remove(replyId)), this,
                   [this](const std::optional<QString> &failure) {
                       if (!failure)
                           return;
                       m_error = *failure;
                       Q_EMIT changed();
                   });
}

} // namespace ostrane
