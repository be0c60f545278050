/*
 * Converts reply drafts to kept records and back, leaving the file and the owners to `m_records`.
 * Image ids are not kept, so each read makes new ones.
 */
#include "messaging/store/KeptReplies.h"

#include <QUuid>

namespace ostrane {

KeptReplies::KeptReplies(PrivateDataFile file)
    : m_records(std::move(file), QStringLiteral("replies"))
{
}

QHash<QString, ReplyDraft> KeptReplies::read(const KeptOwner &owner) const
{
    QHash<QString, ReplyDraft> replies;
    for (const KeptReply &kept : m_records.read(owner)) {
        ReplyDraft draft{.text = kept.text, .images = {}, .key = kept.key};
        for (const KeptReplyImage &image : kept.images)
            draft.images.append({QUuid::createUuid(), image.name, image.mime_type, image.data});
        // A later record of the same thread replaces an earlier one, as the hash holds one draft
        // per thread.
        replies.insert(kept.thread_id, draft);
    }
    return replies;
}

void KeptReplies::keep(const KeptOwner &owner, const QHash<QString, ReplyDraft> &replies) const
{
    QList<KeptReply> kept;
    for (auto it = replies.cbegin(); it != replies.cend(); ++it) {
        // The owner's ids stay empty here; `owner` is handed to `m_records` beside the list.
        KeptReply reply{
            .user_id = {}, .tenant_id = {}, .thread_id = it.key(), .text = it->text, .images = {}, .key = it->key};
        for (const MessageImage &image : it->images)
            reply.images.append({image.name, image.mimeType, image.data});
        kept.append(std::move(reply));
    }
    m_records.keep(owner, std::move(kept));
}

} // namespace ostrane
