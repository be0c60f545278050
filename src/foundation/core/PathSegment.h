#pragma once

#include <QString>

namespace ostrane {

/// Writes a server-given id as exactly one percent-encoded path segment: every byte but the
/// unreserved ones (A–Z a–z 0–9 - . _ ~) is escaped, so "/", "?", "#" and "%" in an id can never
/// change which resource a path names. An empty id, "." and ".." name no resource and throw
/// ValidationError. Every path built from server data goes through this.
QString pathSegment(const QString &id);

} // namespace ostrane
