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
    if (key(threadId))
        edit(threadId, [](ReplyDraft &draft) { draft.key.reset(); });
}

ReplyDraft ReplyDrafts::sending(const QString &threadId)
{
    edit(threadId, [](ReplyDraft &draft) {
        if (!draft.key)
            draft.key = json::uuidText(QUuid::createUuid());
    });
    return draft(threadId);
}

void ReplyDrafts::forgetSent(const QString &threadId, const ReplyDraft &sent)
{
    const auto found = m_drafts.constFind(threadId);
    if (found == m_drafts.constEnd() || !found->sendsTheSameAs(sent))
        return;
    m_drafts.erase(found);
    Q_EMIT changed();
}

void ReplyDrafts::clear()
{
    if (m_drafts.isEmpty())
        return;
    m_drafts.clear();
    Q_EMIT changed();
}

} // namespace ostrane
