#pragma once

#include <QString>

namespace ostrane {

/// The question asked before quitting hangs up a live call. Main thread; modal.
class QuitAlert
{
public:
    static constexpr auto message = "End the call and quit?";
    static QString information();
    static constexpr auto endAndQuit = "End call and quit";
    static constexpr auto cancel = "Cancel";

    /// Asks, and waits for the answer: true only for "End call and quit"; closing the alert in any
    /// other way keeps the calls.
    static bool confirm();
};

} // namespace ostrane
