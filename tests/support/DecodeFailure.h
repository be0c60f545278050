#pragma once

#include "foundation/json/JsonCodec.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostrane::test {

/// Where decoding `document` as a T fails (DecodeError::path(), empty for the document itself),
/// or none when it decodes.
template<typename T>
std::optional<QString> decodeFailurePath(const QByteArray &document)
{
    try {
        json::decodeBytes<T>(document);
        return std::nullopt;
    } catch (const DecodeError &e) {
        return e.path();
    }
}

/// `document` with its one occurrence of `from` replaced by `to`; an empty text when `from`
/// does not occur exactly once, so a stale fixture fails loudly.
inline QByteArray replacedOnce(const QByteArray &document, const QByteArray &from, const QByteArray &to)
{
    if (document.count(from) != 1)
        return {};
    return QByteArray(document).replace(from, to);
}

} // namespace ostrane::test
