#pragma once

#include "foundation/json/JsonCodec.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <variant>

namespace ostrane {

class JSONValue;
/// A JSON object: the body of every JSON request.
using JSONObject = QMap<QString, JSONValue>;
using JSONArray = QList<JSONValue>;

/// Any JSON value, told apart the way the server's decoders tell them apart: an integer is not
/// a number (1 and 1.0 as written are integers, 1.5 is a number) and the text "1" is neither.
/// Used for request bodies and for free-form members of server records. A plain value.
class JSONValue
{
public:
    enum class Kind { string, boolean, integer, number, array, object, null };

    JSONValue() = default; // null
    JSONValue(std::nullptr_t) {}
    JSONValue(QString text);
    JSONValue(const char16_t *text);
    JSONValue(bool value);
    JSONValue(int value);
    JSONValue(qint64 value);
    JSONValue(double value);
    JSONValue(JSONArray items);
    JSONValue(JSONObject members);

    Kind kind() const { return Kind(m_value.index()); }
    bool isNull() const { return kind() == Kind::null; }
    /// The payload of the matching kind; a default value for any other kind.
    QString toString() const;
    bool toBool() const;
    qint64 toInteger() const;
    double toNumber() const;
    JSONArray toArray() const;
    JSONObject toObject() const;

    bool operator==(const JSONValue &other) const;

    /// Reads any JSON value: null, then truth value, integer, number, text, list, object.
    static JSONValue fromJson(const QJsonValue &value);
    /// The bare JSON value. Throws ValidationError for a number that is not finite, which JSON
    /// cannot carry, so such a body fails before anything is sent.
    QJsonValue toJson() const;
    /// Compact JSON bytes of an object, as request bodies are written.
    static QByteArray encodeObject(const JSONObject &object);

private:
    std::variant<QString, bool, qint64, double, std::shared_ptr<const JSONArray>, std::shared_ptr<const JSONObject>,
                 std::nullptr_t>
        m_value = nullptr;
};

namespace json {

template<>
struct Codec<JSONValue> {
    static JSONValue decode(const QJsonValue &v) { return JSONValue::fromJson(v); }
    static QJsonValue encode(const JSONValue &v) { return v.toJson(); }
};

} // namespace json
} // namespace ostrane
