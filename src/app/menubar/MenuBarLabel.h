#pragma once

#include <QIcon>
#include <QString>

namespace ostrane {

class MacCallCoordinator;

/// What the menu-bar item shows: whether a call rings, a call is live, or neither. The item has
/// no title; its tooltip carries the words.
class MenuBarLabel
{
public:
    enum class Look { idle, onCall, ringing };

    /// Ringing while an offer rings (even during a call); on a call while there is a current or
    /// a held call.
    static Look look(const MacCallCoordinator &calls);
    static QString words(Look look);
    /// The application's own icon when idle, else the look's symbol drawn in the icon font.
    static QIcon icon(Look look, const QIcon &applicationIcon);
};

} // namespace ostrane
