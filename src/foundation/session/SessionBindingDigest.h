#pragma once

#include <QString>

namespace ostrane {

/// Ties a calling registration to one signed-in session: the lower-case hexadecimal SHA-256
/// of the UTF-8 bytes of server, a line feed and token (64 characters). The token itself is
/// never stored beside the registration.
QString sessionBindingDigest(const QString &server, const QString &token);

} // namespace ostrane
