/*
 * Turns a session into the user and tenant ids that kept records are matched by, and deletes a
 * kept file whose JSON failed to decode.
 */
#include "platform/files/KeptRecords.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcKeptRecords, "ostrane.files.kept")

namespace ostrane {

std::optional<KeptOwner> KeptOwner::of(const QuorvelSession *session)
{
    // A null session counts as nobody signed in.
    const std::optional<QuorvelUser> user = session ? session->user() : std::nullopt;
    if (!user)
        return std::nullopt;
    return KeptOwner{user->user_id, user->tenant.id};
}

void dropUnreadableKept(const PrivateDataFile &file, const QString &what, const DecodeError &error)
{
    qCWarning(lcKeptRecords).noquote() << "the kept" << what << "could not be read and were dropped:" << error.path();
    file.remove();
}

} // namespace ostrane
