#pragma once

#include "foundation/json/JsonCodec.h"
#include "foundation/records/Target.h"

#include <QString>

#include <optional>

namespace ostrane {

/// One of the account's phone numbers (`numbers`); identified by `id`. Not compared.
struct PhoneNumberRecord {
    QString id;
    QString number;
    /// Caller-ID name registered for the number.
    QString cnam;
    std::optional<QString> friendly_name;
    /// Where calls to the number go.
    std::optional<Target> destination;
    std::optional<QString> schedule_id;
    bool follow_company_routing = false;
    QString fax_mode;
    std::optional<QString> fax_box_id;
    /// The company's main number.
    std::optional<bool> is_main;
};
OSTRANE_JSON_RECORD(PhoneNumberRecord, id, number, cnam, friendly_name, destination, schedule_id,
                    follow_company_routing, fax_mode, fax_box_id, is_main)

} // namespace ostrane
