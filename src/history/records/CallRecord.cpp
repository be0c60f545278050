#include "history/records/CallRecord.h"

namespace ostrane {

bool CallRecord::isNewStyle() const
{
    return legacy == false;
}

bool CallRecord::isMissed() const
{
    if (isNewStyle())
        return missed == true;
    return direction == u"inbound" && talk_seconds == 0;
}

std::optional<CallRecord::FaxOutcome> CallRecord::faxOutcome() const
{
    static const QString prefix = QStringLiteral("fax_");
    if (!isNewStyle() || !outcome)
        return std::nullopt;
    if (*outcome != u"fax_received" && *outcome != u"fax_sent" && *outcome != u"fax_failed")
        return std::nullopt;
    return FaxOutcome{outcome->sliced(prefix.size()), fax ? fax->pages : std::nullopt};
}

} // namespace ostrane
