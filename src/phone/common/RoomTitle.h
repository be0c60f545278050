#pragma once

#include "calling/conference/ConferenceRoom.h"

#include <QString>

namespace ostrane {

/// How every call view names a call in a conference room: the room's name as last read, or
/// "Conference call" while the room has no name or has not been read yet.
inline QString roomTitle(const ConferenceRoom *view)
{
    return view && view->name ? *view->name : QStringLiteral("Conference call");
}

} // namespace ostrane
