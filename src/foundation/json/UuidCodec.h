#pragma once

#include "foundation/json/JsonCodec.h"

#include <QUuid>

namespace ostrane::json {

/// A UUID member: exactly the 36-character text form (hex groups 8-4-4-4-12, either case);
/// braces, blanks, other lengths and non-hex digits fail the record. Written in upper case,
/// the form this program keys calls by.
template<>
struct Codec<QUuid> {
    static QUuid decode(const QJsonValue &value);
    static QJsonValue encode(const QUuid &uuid);
};

/// The upper-case 36-character text of a UUID.
QString uuidText(const QUuid &uuid);

} // namespace ostrane::json
