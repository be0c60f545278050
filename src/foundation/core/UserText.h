#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace ostrane {

/// The message of every successful answer that this app cannot read.
QString unreadableReplyMessage();

/// The text a person sees for a failed operation: an Error's description, the message of any
/// other exception; none for a CancelledError, for which nothing is shown. A decoder's error
/// is never shown: it goes to the log, and the person reads unreadableReplyMessage().
std::optional<QString> userText(const std::exception_ptr &error);

} // namespace ostrane
