#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>
#include <QStringList>

namespace ostrane {

/// The answer of a queue or callback take: the admission id, the number this computer dials,
/// and the ids of the ring legs the server had offered for the same caller.
struct TakeAdmission {
    QString admission;
    QString to;
    QStringList rings;

    bool operator==(const TakeAdmission &) const = default;
};
OSTRANE_JSON_RECORD(TakeAdmission, admission, to, rings)

/// The answer of a listen request: the admission id and the number this computer dials.
struct ListenAdmission {
    QString admission;
    QString to;

    bool operator==(const ListenAdmission &) const = default;
};
OSTRANE_JSON_RECORD(ListenAdmission, admission, to)

/// The answer of a listen-mode switch; its content is not used.
struct ListenModeAnswer {
    QString mode;

    bool operator==(const ListenModeAnswer &) const = default;
};
OSTRANE_JSON_RECORD(ListenModeAnswer, mode)

} // namespace ostrane
