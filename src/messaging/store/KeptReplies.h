#pragma once

#include "messaging/records/KeptReply.h"
#include "messaging/store/ReplyDrafts.h"
#include "platform/files/KeptRecords.h"

#include <QHash>
#include <QString>

namespace ostrane {

/// The replies that were still unsent when the app quit, kept in a private file for the next
/// run, by the user and account they belong to (`KeptRecords`). A value; main thread.
class KeptReplies
{
public:
    explicit KeptReplies(PrivateDataFile file);

    /// The owner's kept replies, by thread id.
    QHash<QString, ReplyDraft> read(const KeptOwner &owner) const;
    /// Keeps exactly `replies` for the owner; other owners' replies stay. The file goes once it
    /// keeps nothing.
    void keep(const KeptOwner &owner, const QHash<QString, ReplyDraft> &replies) const;

private:
    KeptRecords<KeptReply> m_records;
};

} // namespace ostrane
