/*
 * Decides what follows a failed session: a stored refusal ends the attempts, and otherwise, also
 * without a session, a wait is looked up by the number of failures.
 */
#include "calling/realtime/ChannelRetry.h"

#include "calling/realtime/RealtimeSession.h"

#include <algorithm>
#include <array>

namespace ostrane {

ChannelRetry ChannelRetry::after(const RealtimeSession *session, int losses)
{
    if (std::optional<QString> refusal = session ? session->refusal() : std::nullopt)
        return {std::move(refusal), 0};
    return {std::nullopt, waitAfter(losses)};
}

double ChannelRetry::waitAfter(int failures)
{
    static constexpr std::array<double, 6> waits{1, 2, 4, 8, 15, 30};
    // The clamp keeps the index in the table: 0 gives 1 second, 3 gives 8, and 5 or more gives 30.
    return waits[size_t(std::clamp(failures, 0, int(waits.size()) - 1))];
}

} // namespace ostrane
