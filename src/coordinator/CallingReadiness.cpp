/*
 * Gives the readiness kinds the fixed names that views compare, so renaming one breaks those
 * comparisons.
 */
#include "coordinator/CallingReadiness.h"

namespace ostrane {

QString CallingReadiness::kindName() const
{
    switch (kind) {
    case Kind::checking:
        return QStringLiteral("checking");
    case Kind::unavailable:
        return QStringLiteral("unavailable");
    case Kind::off:
        return QStringLiteral("off");
    case Kind::ready:
        return QStringLiteral("ready");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

} // namespace ostrane
