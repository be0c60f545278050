#pragma once

#include "foundation/json/JsonCodec.h"

namespace ostrane {

/// The `data` wrapper around the payload of every successful response.
template<typename T>
struct Envelope {
    T data;
    bool operator==(const Envelope &) const = default;
};

namespace json {

/// The `data` key must be present even when T allows null (then the payload is absent), so
/// `{}` is never an envelope, whatever its payload type.
template<typename T>
struct Codec<Envelope<T>> {
    static Envelope<T> decode(const QJsonValue &value)
    {
        if (!value.isObject())
            failType("an object", value);
        const QString key = QStringLiteral("data");
        const QJsonObject object = value.toObject();
        const auto found = object.constFind(key);
        if (found == object.constEnd())
            throw DecodeError(QStringLiteral("required key is missing"), key);
        try {
            return Envelope<T>{Codec<T>::decode(*found)};
        } catch (DecodeError &e) {
            e.prependKey(key);
            throw;
        }
    }
};

} // namespace json
} // namespace ostrane
