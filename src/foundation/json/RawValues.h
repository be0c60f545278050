#pragma once

#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>

#include <optional>

// Enumerations with text raw values, declared once with OSTRANE_JSON_ENUM (or a hand-written
// ostraneJsonEnumTexts): the same texts serve the JSON codec and these helpers.
namespace ostrane {

/// The case's raw value.
template<json::Enum E>
QString rawValue(E value)
{
    return json::enumText(value);
}

/// The case whose raw value is exactly `text` (letter case and all), or none.
template<json::Enum E>
std::optional<E> fromRawValue(QStringView text)
{
    return json::enumFromText<E>(text);
}

/// Every case, in declaration order.
template<json::Enum E>
QList<E> allCases()
{
    QList<E> out;
    for (const auto &[value, text] : ostraneJsonEnumTexts(static_cast<const E *>(nullptr)))
        out.append(value);
    return out;
}

} // namespace ostrane
