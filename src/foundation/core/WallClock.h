#pragma once

#include <QDateTime>

namespace ostrane {

/// The current wall-clock time, behind an interface so that waits on dates (the session's
/// expiry) are tested with a manual clock instead of sleeping.
class WallClock
{
public:
    virtual ~WallClock() = default;
    virtual QDateTime now() const = 0;

    /// The system's clock, in UTC.
    static const WallClock &system();
};

} // namespace ostrane
