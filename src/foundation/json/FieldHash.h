#pragma once

#include "foundation/json/JsonCodec.h"

#include <QHashFunctions>

#include <optional>

namespace ostrane::json {

template<typename T>
size_t hashMember(const T &value, size_t seed)
{
    // Qt's own overloads (bool, integers) stay visible beside a namespace's qHash for its records.
    using ::qHash;
    return qHash(value, seed);
}

/// An absent value hashes apart from every present one, as it compares.
template<typename T>
size_t hashMember(const std::optional<T> &value, size_t seed)
{
    using ::qHash;
    return value ? qHashMulti(seed, true, hashMember(*value, seed)) : qHash(false, seed);
}

/// A hash over every declared member of a record, consistent with its field-by-field equality.
/// Records that are set members or map keys define qHash with it:
///     inline size_t qHash(const Target &t, size_t seed = 0) { return json::hashFields(t, seed); }
template<Record R>
size_t hashFields(const R &record, size_t seed)
{
    std::apply(
        [&](const auto &...fields) { ((seed = qHashMulti(seed, hashMember(record.*(fields.member), seed))), ...); },
        ostraneJsonFields(static_cast<const R *>(nullptr)));
    return seed;
}

} // namespace ostrane::json
