#pragma once

#include <QList>

namespace ostrane {

/// Where a time stands along the player's lanes, 0 to 1, for a recording `length` seconds long;
/// 0 when the length is not known.
double laneFraction(double seconds, double length);

/// The times of the lanes' axis: every 30 s up to 5 minutes of length, every minute up to 15,
/// every 5 minutes up to an hour, else every 10 minutes; from 0 up to and including the length.
/// Just 0 while the length is not known.
QList<double> laneTicks(double length);

} // namespace ostrane
