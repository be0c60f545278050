#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace ostrane {

/// The text a person sees for a failed operation: an Error's description, the message of any
/// other exception; none for a CancelledError, for which nothing is shown.
std::optional<QString> userText(const std::exception_ptr &error);

} // namespace ostrane
