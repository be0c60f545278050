#pragma once

#include "foundation/json/JsonCodec.h"
#include "foundation/json/UuidCodec.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace ostrane {

/// This computer's registration as a calling endpoint, kept across runs in the calling-device
/// keychain item. Every key is written on every save and required on reading. `credential` is
/// the endpoint's bearer secret and never goes into a log; the session's token never enters the
/// record, only its binding digest.
struct CallingDeviceRecord {
    /// The API base address of the session the registration was made under.
    QString server;
    QUuid id;
    QString credential;
    QString expires_at;
    QString quorvel_expires_at;
    QString line_id;
    /// The session binding digest of the session's server and token at registration.
    QString sessionBinding;
    /// Whether incoming calls were available when the record was made.
    bool incomingEnabled = false;
    /// The registration is being removed: never used for calls, removed at the next chance.
    bool revoking = false;

    /// `expires_at` is at or before now; a missing or unreadable date counts as long past.
    bool isExpired(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

    bool operator==(const CallingDeviceRecord &) const = default;
};
OSTRANE_JSON_RECORD(CallingDeviceRecord, server, id, credential, expires_at, quorvel_expires_at, line_id,
                    sessionBinding, incomingEnabled, revoking)

} // namespace ostrane
