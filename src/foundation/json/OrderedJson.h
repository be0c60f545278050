#pragma once

// Writes a record as JSON text with its keys in the order the record declares them, for files
// whose format fixes the key order. QJsonObject sorts its keys, so json::encodeBytes cannot.
// Nested records are written in their own declared order; every other value is written as the
// one codec encodes it, and empty optionals are left out as there.
//
//     const QByteArray text = json::encodeOrderedBytes(entry);   // {"call_id":…,"quality":{"v":1,…},…}

#include "foundation/json/JsonCodec.h"

namespace ostrane::json {

namespace detail {

/// Compact JSON text of one value of any type (strings escaped, numbers as Qt prints them).
QByteArray valueText(const QJsonValue &value);

template<typename T>
struct IsSequence : std::false_type {
};
template<typename T>
struct IsSequence<QList<T>> : std::true_type {
};
template<typename T>
struct IsSequence<std::vector<T>> : std::true_type {
};

template<typename T>
void writeOrdered(QByteArray &out, const T &value)
{
    if constexpr (IsOptional<T>::value) {
        if (value)
            writeOrdered(out, *value);
        else
            out += valueText(QJsonValue()); // null, as the codec writes an empty optional
    } else if constexpr (Record<T>) {
        out += '{';
        bool first = true;
        std::apply(
            [&](const auto &...fields) {
                auto writeField = [&](const auto &field) {
                    const auto &member = value.*(field.member);
                    if constexpr (IsOptional<std::remove_cvref_t<decltype(member)>>::value) {
                        if (!member)
                            return;
                    }
                    if (!first)
                        out += ',';
                    first = false;
                    out += valueText(QString::fromUtf8(field.key.data(), qsizetype(field.key.size())));
                    out += ':';
                    writeOrdered(out, member);
                };
                (writeField(fields), ...);
            },
            ostraneJsonFields(static_cast<const T *>(nullptr)));
        out += '}';
    } else if constexpr (IsSequence<T>::value) {
        out += '[';
        bool first = true;
        for (const auto &item : value) {
            if (!first)
                out += ',';
            first = false;
            writeOrdered(out, item);
        }
        out += ']';
    } else {
        out += valueText(Codec<T>::encode(value));
    }
}

} // namespace detail

/// Compact UTF-8 JSON of a value, records with their keys in declaration order.
template<typename T>
QByteArray encodeOrderedBytes(const T &value)
{
    QByteArray out;
    detail::writeOrdered(out, value);
    return out;
}

} // namespace ostrane::json
