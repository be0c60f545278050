/*
 * Converts between Qt's JSON values and a variant whose kind is the index of the alternative it
 * holds, so the order of the alternatives must match the Kind enum. Lists and objects sit behind
 * shared pointers to const, so copying a value shares its contents instead of cloning the tree.
 * fromJson and toJson walk nested values by recursion, and encodeObject builds on toJson, so a
 * failure at any depth leaves no partial body.
 */
#include "foundation/api/JSONValue.h"

#include "foundation/core/Errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace ostrane {

JSONValue::JSONValue(QString text)
    : m_value(std::move(text))
{
}

// Without this overload a UTF-16 literal would become a truth value, since a pointer converts to
// bool ahead of any conversion to QString.
JSONValue::JSONValue(const char16_t *text)
    : m_value(QString::fromUtf16(text))
{
}

JSONValue::JSONValue(bool value)
    : m_value(value)
{
}

JSONValue::JSONValue(int value)
    : m_value(qint64(value))
{
}

JSONValue::JSONValue(qint64 value)
    : m_value(value)
{
}

JSONValue::JSONValue(double value)
    : m_value(value)
{
}

// The pointer is filled even for an empty list, which lets toArray dereference it without a null
// check.
JSONValue::JSONValue(JSONArray items)
    : m_value(std::make_shared<const JSONArray>(std::move(items)))
{
}

JSONValue::JSONValue(JSONObject members)
    : m_value(std::make_shared<const JSONObject>(std::move(members)))
{
}

QString JSONValue::toString() const
{
    const auto *p = std::get_if<QString>(&m_value);
    return p ? *p : QString();
}

bool JSONValue::toBool() const
{
    const auto *p = std::get_if<bool>(&m_value);
    return p && *p;
}

qint64 JSONValue::toInteger() const
{
    const auto *p = std::get_if<qint64>(&m_value);
    return p ? *p : 0;
}

double JSONValue::toNumber() const
{
    const auto *p = std::get_if<double>(&m_value);
    return p ? *p : 0.0;
}

JSONArray JSONValue::toArray() const
{
    const auto *p = std::get_if<std::shared_ptr<const JSONArray>>(&m_value);
    return p ? **p : JSONArray();
}

JSONObject JSONValue::toObject() const
{
    const auto *p = std::get_if<std::shared_ptr<const JSONObject>>(&m_value);
    return p ? **p : JSONObject();
}

bool JSONValue::operator==(const JSONValue &other) const
{
    if (kind() != other.kind())
        return false;
    // Shared pointers compare by address, so lists and objects are compared by contents; otherwise
    // two equal lists built separately would differ.
    switch (kind()) {
    case Kind::array:
        return toArray() == other.toArray();
    case Kind::object:
        return toObject() == other.toObject();
    default:
        return m_value == other.m_value;
    }
}

JSONValue JSONValue::fromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        // Qt reports whole numbers and fractions as one type, so the integer test comes first;
        // read as a double, 9007199254740993 would be rounded to 9007199254740992.
        if (json::isIntegerNumber(value))
            return value.toInteger();
        return value.toDouble();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        JSONArray items;
        const QJsonArray array = value.toArray();
        items.reserve(array.size());
        for (const auto &item : array)
            items.append(fromJson(item));
        return items;
    }
    case QJsonValue::Object: {
        JSONObject members;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            members.insert(it.key(), fromJson(it.value()));
        return members;
    }
    // Undefined turns into null, so the two cannot be told apart afterwards.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

QJsonValue JSONValue::toJson() const
{
    switch (kind()) {
    case Kind::string:
        return toString();
    case Kind::boolean:
        return toBool();
    case Kind::integer:
        return toInteger();
    case Kind::number:
        if (!std::isfinite(toNumber()))
            throw ValidationError(QStringLiteral("This request can’t be sent: it holds a number that isn’t finite."));
        return toNumber();
    case Kind::array: {
        QJsonArray array;
        for (const JSONValue &item : toArray())
            array.append(item.toJson());
        return array;
    }
    case Kind::object: {
        QJsonObject object;
        // The named copy keeps both iterators on one map; calling toObject() in the loop head
        // would take begin and end from different temporaries.
        const JSONObject members = toObject();
        for (auto it = members.begin(); it != members.end(); ++it)
            object.insert(it.key(), it.value().toJson());
        return object;
    }
    case Kind::null:
        break;
    }
    return QJsonValue::Null;
}

QByteArray JSONValue::encodeObject(const JSONObject &object)
{
    return QJsonDocument(JSONValue(object).toJson().toObject()).toJson(QJsonDocument::Compact);
}

} // namespace ostrane
