#pragma once

#include "foundation/records/OwnAgentRecord.h"

#include <QIcon>
#include <QString>

#include <optional>

namespace ostrane {

class MacCallCoordinator;

/// What the menu-bar item shows: whether a call rings, a call is live, or neither, and beside it
/// whether the user is on break or logged out of the call queues. The item has no title; its
/// tooltip carries the words.
class MenuBarLabel
{
public:
    enum class Look { idle, onCall, ringing };

    /// Ringing while an offer rings (even during a call); on a call while there is a current or
    /// a held call.
    static Look look(const MacCallCoordinator &calls);
    static QString words(Look look);
    /// The status image's symbol: a cup on break, a moon when logged out, none when available
    /// or no queue agent.
    static QString statusSymbol(const std::optional<OwnAgentRecord> &agent);
    /// The application's own icon when idle, else the look's symbol drawn in the icon font; a
    /// status symbol is drawn small in its lower right corner.
    static QIcon icon(Look look, const QIcon &applicationIcon, const QString &statusSymbol = {});
};

} // namespace ostrane
