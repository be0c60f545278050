#pragma once

#include "foundation/records/RoutingTarget.h"

#include <QList>
#include <QString>

namespace ostrane {

/// One titled list of routing targets that the "Went through" filter offers ("Ring groups" …).
struct PlaceGroup {
    QString title;
    QList<RoutingEntry> entries;
    bool operator==(const PlaceGroup &) const = default;
};

} // namespace ostrane
