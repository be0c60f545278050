#pragma once

#include "history/waiting/RecentCall.h"

#include <QString>

#include <optional>

/// How the dialer names the other side of a call. Pure; any thread.
namespace ostrane::Dialer {

/// True when the name says nothing beyond the number: empty or blank, the number itself, or
/// "Extension 204", "ext. 204", "EXT204", "Mailbox 204" for number 204. Without a number
/// only an empty name is a placeholder.
bool isPlaceholderName(const std::optional<QString> &name, const std::optional<QString> &number);

/// The call's name (trimmed) when it has a letter and is no placeholder; else "Ext 204" for an
/// extension, or the number in display form.
QString callerLabel(const RecentCall &call);

/// One or two upper-case letters: the first characters of the name's first and last words.
QString initials(const QString &name);

} // namespace ostrane::Dialer
