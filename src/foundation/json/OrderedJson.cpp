#include "foundation/json/OrderedJson.h"

namespace ostrane::json::detail {

QByteArray valueText(const QJsonValue &value)
{
    // QJsonDocument writes only arrays and objects: write the value as the one element of an
    // array and cut the brackets off, so escaping and number forms stay Qt's own.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace ostrane::json::detail
