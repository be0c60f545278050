/*
 * Keeps one draft per thread and decides when a repeated send counts as the same submission.
 * Changes to text, images or key go through `edit`, which emits `changed` after storing the
 * result. A send runs `sending`, then `forgetSent` if the server took it, and `settled` in either
 * case. Two sets of thread ids beside the drafts record which are on their way and which were
 * restored, and `unsent` combines them with the drafts that have a key.
 */
#include "messaging/store/ReplyDrafts.h"

#include "foundation/json/UuidCodec.h"
#include "messaging/images/MessageImages.h"

#include <QUuid>

namespace ostrane {

bool ReplyDraft::isBlank() const
{
    return images.isEmpty() && text.trimmed().isEmpty();
}

ReplyDrafts::~ReplyDrafts() = default;

// The change is made on a copy and compared with the stored draft, key included. A thread without
// an entry gets one even if the change leaves the draft empty.
template<typename Edit>
void ReplyDrafts::edit(const QString &threadId, Edit &&change)
{
    const auto found = m_drafts.constFind(threadId);
    ReplyDraft draft = found == m_drafts.constEnd() ? ReplyDraft() : *found;
    std::forward<Edit>(change)(draft);
    if (found != m_drafts.constEnd() && *found == draft)
        return;
    m_drafts[threadId] = std::move(draft);
    Q_EMIT changed();
}

void ReplyDrafts::setText(const QString &threadId, const QString &text)
{
    edit(threadId, [&text](ReplyDraft &draft) {
        if (draft.text == text)
            return;
        draft.text = text;
        draft.key.reset();
    });
}

void ReplyDrafts::setImages(const QString &threadId, QList<MessageImage> images)
{
    // Checked before `edit` is entered, so a throw cannot leave a half-changed draft or cost it
    // its key.
    images = MessageImages::attach({}, images);
    edit(threadId, [&images](ReplyDraft &draft) {
        if (draft.images == images)
            return;
        draft.images = std::move(images);
        draft.key.reset();
    });
}

void ReplyDrafts::dropKey(const QString &threadId)
{
    // Without this test, `edit` would create an empty entry for a thread that has none.
    if (key(threadId))
        edit(threadId, [](ReplyDraft &draft) { draft.key.reset(); });
}

ReplyDraft ReplyDrafts::sending(const QString &threadId)
{
    m_out.insert(threadId);
    edit(threadId, [](ReplyDraft &draft) {
        // An existing key is kept. A first press gets K1, and a second after a failure gets K1
        // again; once the text has changed, the next press gets a new key.
        if (!draft.key)
            draft.key = json::uuidText(QUuid::createUuid());
    });
    return draft(threadId);
}

void ReplyDrafts::settled(const QString &threadId)
{
    m_out.remove(threadId);
}

void ReplyDrafts::forgetSent(const QString &threadId, const ReplyDraft &sent)
{
    const auto found = m_drafts.constFind(threadId);
    // Keys are not compared. If "Hi" is out and the draft becomes "Hi there", it stays; if it is
    // then changed back to "Hi", it goes, although its key was dropped.
    if (found == m_drafts.constEnd() || !found->sendsTheSameAs(sent))
        return;
    m_drafts.erase(found);
    Q_EMIT changed();
    // `remove` is true only for a restored thread, so ordinary replies do not emit restoredSent.
    if (m_restored.remove(threadId))
        Q_EMIT restoredSent();
}

void ReplyDrafts::clear()
{
    m_out.clear();
    m_restored.clear();
    // The two sets are emptied even when there are no drafts, but observers are told only if a
    // draft went.
    if (m_drafts.isEmpty())
        return;
    m_drafts.clear();
    Q_EMIT changed();
}

void ReplyDrafts::restore(const QHash<QString, ReplyDraft> &replies)
{
    if (replies.isEmpty())
        return;
    for (auto it = replies.cbegin(); it != replies.cend(); ++it) {
        m_drafts.insert(it.key(), *it);
        m_restored.insert(it.key());
    }
    Q_EMIT changed();
}

QHash<QString, ReplyDraft> ReplyDrafts::draftsOf(const QSet<QString> &threadIds) const
{
    QHash<QString, ReplyDraft> found;
    for (const QString &threadId : threadIds) {
        const auto draft = m_drafts.constFind(threadId);
        if (draft != m_drafts.constEnd() && !draft->isBlank())
            found.insert(threadId, *draft);
    }
    return found;
}

QHash<QString, ReplyDraft> ReplyDrafts::restored() const
{
    return draftsOf(m_restored);
}

QHash<QString, ReplyDraft> ReplyDrafts::unsent() const
{
    // A set, so a thread that qualifies in several ways is looked up once. Ids without a draft, or
    // with a blank one, drop out in draftsOf.
    QSet<QString> threadIds = m_out | m_restored;
    for (auto it = m_drafts.cbegin(); it != m_drafts.cend(); ++it) {
        if (it->key)
            threadIds.insert(it.key());
    }
    return draftsOf(threadIds);
}

} // namespace ostrane
