/*
 * Works out how long to wait before a retry, from the initial wait, the attempt number and a
 * random factor.
 */
#include "calling/realtime/RealtimeClientOptions.h"

#include <QRandomGenerator>

#include <algorithm>

namespace ostrane {

int RealtimeClientOptions::retryDelay(int initial, int attempt) const
{
    // Attempt 1 gives 1, attempt 2 gives 4/3, and attempt 4 and later stay at 2.
    const double growth = std::min((std::max(attempt, 1) + 2) / 3.0, 2.0);
    const double factor = jitter ? jitter() : 0.8 + 0.2 * QRandomGenerator::global()->generateDouble();
    return int(initial * growth * std::clamp(factor, 0.8, 1.0));
}

} // namespace ostrane
