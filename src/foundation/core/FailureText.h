#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace ostrane {

/// The text to show for a failure: an Error's description (an APIError's by its rules, a
/// ValidationError's message, a transport error's own words), another exception's what().
/// None for a cancellation: a superseded or cancelled operation shows nothing.
std::optional<QString> failureText(const std::exception_ptr &failure);

} // namespace ostrane
