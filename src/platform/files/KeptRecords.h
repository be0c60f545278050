#pragma once

#include "foundation/json/JsonCodec.h"
#include "foundation/session/QuorvelSession.h"
#include "platform/files/PrivateDataFile.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ostrane {

/// Whose kept records: one user of one account.
struct KeptOwner {
    QString userId;
    QString tenantId;
    bool operator==(const KeptOwner &) const = default;

    /// The user signed in to `session`; none while nobody is.
    static std::optional<KeptOwner> of(const QuorvelSession *session);
};

/// Drops a file of kept records that cannot be read, with a line in the log that gives what
/// it kept (`what`) and where the decoder stopped, never its content.
void dropUnreadableKept(const PrivateDataFile &file, const QString &what, const DecodeError &error);

/// What the person wrote and the app could not send before it quit, kept in a private file for
/// the next run, by the user and account it belongs to. `Record` is a JSON record with the
/// strings `user_id` and `tenant_id`. A file that cannot be read is dropped (with a line in the
/// log, never its content). A value; main thread.
template<typename Record>
class KeptRecords
{
public:
    /// `what` names the records in the log ("replies").
    KeptRecords(PrivateDataFile file, QString what)
        : m_file(std::move(file))
        , m_what(std::move(what))
    {
    }

    /// The owner's kept records, in the order kept.
    QList<Record> read(const KeptOwner &owner) const
    {
        QList<Record> records = all();
        records.removeIf([&owner](const Record &record) { return !ownedBy(record, owner); });
        return records;
    }

    /// Keeps exactly `records` for the owner (their owner fields are set to it); other owners'
    /// records stay. The file goes once it keeps nothing.
    void keep(const KeptOwner &owner, QList<Record> records) const
    {
        QList<Record> kept = all();
        kept.removeIf([&owner](const Record &record) { return ownedBy(record, owner); });
        for (Record &record : records) {
            record.user_id = owner.userId;
            record.tenant_id = owner.tenantId;
            kept.append(std::move(record));
        }
        if (kept.isEmpty())
            m_file.remove();
        else
            m_file.write(json::encodeBytes(kept));
    }

    /// Keeps `records` for the owner beside the ones kept before, each in the place of a kept one
    /// that `same(kept, record)` takes for the same; how many the owner has kept then.
    template<typename Same>
    int keepBeside(const KeptOwner &owner, const QList<Record> &records, Same same) const
    {
        QList<Record> kept = read(owner);
        for (const Record &record : records) {
            kept.removeIf([&](const Record &earlier) { return same(earlier, record); });
            kept.append(record);
        }
        const int count = int(kept.size());
        keep(owner, std::move(kept));
        return count;
    }

    /// Drops the owner's kept records that `match` takes.
    template<typename Match>
    void forget(const KeptOwner &owner, Match match) const
    {
        QList<Record> kept = read(owner);
        if (kept.removeIf(match) > 0)
            keep(owner, std::move(kept));
    }

private:
    static bool ownedBy(const Record &record, const KeptOwner &owner)
    {
        return record.user_id == owner.userId && record.tenant_id == owner.tenantId;
    }

    QList<Record> all() const
    {
        const std::optional<QByteArray> bytes = m_file.read();
        if (!bytes)
            return {};
        try {
            return json::decodeBytes<QList<Record>>(*bytes);
        } catch (const DecodeError &error) {
            // What cannot be read cannot be offered again; it must not stop every later keep.
            dropUnreadableKept(m_file, m_what, error);
            return {};
        }
    }

    PrivateDataFile m_file;
    QString m_what;
};

} // namespace ostrane
