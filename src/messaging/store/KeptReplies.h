#pragma once

#include "messaging/records/KeptReply.h"
#include "messaging/store/ReplyDrafts.h"
#include "platform/files/PrivateDataFile.h"

#include <QHash>
#include <QString>

namespace ostrane {

/// The replies that were still unsent when the app quit, kept in a private file for the next
/// run, by the user and account they belong to. A file that cannot be read is dropped (with a
/// line in the log, never its content). A value; main thread.
class KeptReplies
{
public:
    /// Whose replies: one user of one account.
    struct Owner {
        QString userId;
        QString tenantId;
        bool operator==(const Owner &) const = default;
    };

    explicit KeptReplies(PrivateDataFile file);

    /// The owner's kept replies, by thread id.
    QHash<QString, ReplyDraft> read(const Owner &owner) const;
    /// Keeps exactly `replies` for the owner; other owners' replies stay. The file goes once it
    /// keeps nothing.
    void keep(const Owner &owner, const QHash<QString, ReplyDraft> &replies) const;

private:
    QList<KeptReply> all() const;

    PrivateDataFile m_file;
};

} // namespace ostrane
