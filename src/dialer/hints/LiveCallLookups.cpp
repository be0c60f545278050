/*
 * Two searches that help describe a live call: one finds the snapshot's call that carries a given
 * call id, the other names the company number that was dialed. Both stop at the first match and
 * give nullopt when the data they need is absent.
 */
#include "dialer/hints/LiveCallLookups.h"

#include "dialer/text/DialText.h"
#include "foundation/phone/PhoneNumbers.h"

#include <algorithm>

namespace ostrane::Dialer {

std::optional<ActiveCalls::Call> liveCallMatch(const std::optional<ActiveCalls> &snapshot, const QString &callId)
{
    if (!snapshot || !snapshot->calls)
        return std::nullopt;
    const auto carries = [&callId](const ActiveCalls::Person &person) {
        return person.endpoint_call && person.endpoint_call->compare(callId, Qt::CaseInsensitive) == 0;
    };
    for (const ActiveCalls::Call &call : *snapshot->calls) {
        if (std::any_of(call.people.begin(), call.people.end(), carries))
            return call;
    }
    return std::nullopt;
}

std::optional<QString> dialedNumberLabel(const ActiveCalls::Call &call, const QList<PhoneNumberRecord> &numbers)
{
    if (!call.dialed)
        return std::nullopt;
    // Comparing only the last ten digits lets 12025550123 match 2025550123.
    const QString key = lastTenDigits(*call.dialed);
    // An empty key would equal that of a record without digits and give a false match.
    if (key.isEmpty())
        return std::nullopt;
    for (const PhoneNumberRecord &record : numbers) {
        if (lastTenDigits(record.number) != key)
            continue;
        if (record.friendly_name && !record.friendly_name->isEmpty())
            return *record.friendly_name;
        return formatPhoneNumber(record.number);
    }
    return std::nullopt;
}

} // namespace ostrane::Dialer
