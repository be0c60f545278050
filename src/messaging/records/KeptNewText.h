#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>

namespace ostrane {

/// A new conversation's first text that was on its way when the app quit, as the file of kept
/// new texts holds it: whose it is (the user of one account), the New message sheet's own id for
/// it, whom it goes to (E.164) and from which texting number, what it says and the idempotency
/// key it went under.
struct KeptNewText {
    QString user_id;
    QString tenant_id;
    QString draft_id;
    QString to;
    QString text;
    QString from_number_id;
    QString key;
    bool operator==(const KeptNewText &) const = default;
};
OSTRANE_JSON_RECORD(KeptNewText, user_id, tenant_id, draft_id, to, text, from_number_id, key)

} // namespace ostrane
