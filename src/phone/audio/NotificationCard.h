#pragma once

#include "platform/notifications/Notifier.h"

#include <QString>

#include <optional>

namespace ostrane {

/// What the notifications card of the audio sheet says for the desktop's answer (none while it
/// has not been read): the status line, whether it warns, its accessibility identifier (empty
/// when it has none) and the button beside it. Pure.
struct NotificationCard {
    enum class Button { none, allow, openSettings };

    QString line;
    bool warning = false;
    QString identifier;
    Button button = Button::none;

    static NotificationCard forStatus(const std::optional<Notifier::Authorization> &status);

    bool operator==(const NotificationCard &) const = default;
};

} // namespace ostrane
