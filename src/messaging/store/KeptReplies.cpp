#include "messaging/store/KeptReplies.h"

#include <QLoggingCategory>
#include <QUuid>

Q_LOGGING_CATEGORY(lcKeptReplies, "ostrane.messaging.kept")

namespace ostrane {

namespace {

bool ownedBy(const KeptReply &reply, const KeptReplies::Owner &owner)
{
    return reply.user_id == owner.userId && reply.tenant_id == owner.tenantId;
}

} // namespace

KeptReplies::KeptReplies(PrivateDataFile file)
    : m_file(std::move(file))
{
}

QList<KeptReply> KeptReplies::all() const
{
    const std::optional<QByteArray> bytes = m_file.read();
    if (!bytes)
        return {};
    try {
        return json::decodeBytes<QList<KeptReply>>(*bytes);
    } catch (const DecodeError &error) {
        // What cannot be read cannot be offered again; it must not stop every later keep.
        qCWarning(lcKeptReplies).noquote() << "the kept replies could not be read and were dropped:" << error.path();
        m_file.remove();
        return {};
    }
}

QHash<QString, ReplyDraft> KeptReplies::read(const Owner &owner) const
{
    QHash<QString, ReplyDraft> replies;
    for (const KeptReply &kept : all()) {
        if (!ownedBy(kept, owner))
            continue;
        ReplyDraft draft{.text = kept.text, .images = {}, .key = kept.key};
        for (const KeptReplyImage &image : kept.images)
            draft.images.append({QUuid::createUuid(), image.name, image.mime_type, image.data});
        replies.insert(kept.thread_id, draft);
    }
    return replies;
}

void KeptReplies::keep(const Owner &owner, const QHash<QString, ReplyDraft> &replies) const
{
    QList<KeptReply> kept = all();
    kept.removeIf([&owner](const KeptReply &reply) { return ownedBy(reply, owner); });
    for (auto it = replies.cbegin(); it != replies.cend(); ++it) {
        KeptReply reply{.user_id = owner.userId,
                        .tenant_id = owner.tenantId,
                        .thread_id = it.key(),
                        .text = it->text,
                        .images = {},
                        .key = it->key};
        for (const MessageImage &image : it->images)
            reply.images.append({image.name, image.mimeType, image.data});
        kept.append(std::move(reply));
    }
    if (kept.isEmpty())
        m_file.remove();
    else
        m_file.write(json::encodeBytes(kept));
}

} // namespace ostrane
