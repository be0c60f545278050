#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: the input as bytes, and as text the way the app reads text
// from outside (UTF-8, malformed sequences replaced).
namespace ostrane::fuzz {

inline QByteArray bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString text(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

/// Stops the run with the input kept when a property of the decoder does not hold.
[[noreturn]] inline void fail(const char *what)
{
    qFatal("fuzz property failed: %s", what);
}

} // namespace ostrane::fuzz
