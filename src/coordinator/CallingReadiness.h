#pragma once

#include <QString>

namespace ostrane {

/// Whether calling from this computer can be used, as the phone pane and the menus show it.
struct CallingReadiness {
    enum class Kind {
        /// No calling options have been read yet and no error is known.
        checking,
        /// Calling is not available; `reason` says why.
        unavailable,
        /// Calling is available for the account, but this computer holds no usable registration.
        off,
        /// Calling is available and this computer holds a usable registration.
        ready,
    };

    Kind kind = Kind::checking;
    /// Only for unavailable; may be empty when the server sent an empty reason.
    QString reason;

    /// "checking", "unavailable", "off" or "ready": what the views compare.
    QString kindName() const;

    static CallingReadiness unavailable(QString reason) { return {Kind::unavailable, std::move(reason)}; }

    bool operator==(const CallingReadiness &) const = default;
};

} // namespace ostrane
