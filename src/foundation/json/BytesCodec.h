#pragma once

#include "foundation/json/JsonCodec.h"

#include <QByteArray>

namespace ostrane::json {

/// A member of raw bytes: standard base64 text, padded, never cut (the text cap is for what a
/// person reads, and bytes cut short are other bytes). Anything but base64 fails the record.
template<>
struct Codec<QByteArray> {
    static QByteArray decode(const QJsonValue &value);
    static QJsonValue encode(const QByteArray &bytes);
};

} // namespace ostrane::json
