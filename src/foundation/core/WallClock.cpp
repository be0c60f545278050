/*
 * Supplies the real clock as one shared object without state.
 */
#include "foundation/core/WallClock.h"

namespace ostrane {

namespace {

class SystemClock final : public WallClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

} // namespace

const WallClock &WallClock::system()
{
    // Made once, on first use, even when threads race here.
    static const SystemClock clock;
    return clock;
}

} // namespace ostrane
