/*
 * Holds the parts of the codec that need no template: parsing bytes, telling whole numbers from
 * others, wording type mismatches, and the text cap and key test that decoding applies. Failures
 * leave as DecodeError, to which the record, list and map codecs add the path on the way out.
 */
#include "foundation/json/JsonCodec.h"

#include <QJsonParseError>

namespace ostrane::json {

QString cappedText(QString text, qsizetype limit)
{
    if (text.size() <= limit || limit < 1)
        return text;
    // One unit is set aside for the ellipsis: a limit of 5 turns "abcdefg" into "abcd…".
    qsizetype kept = limit - 1;
    // The low half would be cut off, so the high half goes too and the result is one unit shorter
    // than the limit.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    text.truncate(kept);
    text += u'\u2026';
    return text;
}

bool isNameKey(std::string_view key)
{
    for (const std::string_view word :
         {std::string_view("name"), std::string_view("label"), std::string_view("title")}) {
        if (key == word)
            return true;
        // The underscore keeps whole words apart: "tenant_name" matches, "filename" does not. The
        // size test comes first so that the index stays in range.
        if (key.size() > word.size() && key.ends_with(word) && key[key.size() - word.size() - 1] == '_')
            return true;
    }
    return false;
}

QString describeType(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a truth value");
    case QJsonValue::Double:
        return isIntegerNumber(value) ? QStringLiteral("an integer") : QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        // Undefined is what QJsonObject::value gives for an absent key.
        break;
    }
    return QStringLiteral("nothing");
}

void failType(const char *expected, const QJsonValue &value)
{
    throw DecodeError(QStringLiteral("expected %1, found %2").arg(QLatin1StringView(expected), describeType(value)));
}

QJsonValue parse(QByteArrayView bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodeError(QStringLiteral("not JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset));
    if (document.isArray())
        return document.array();
    return document.object();
}

bool isIntegerNumber(const QJsonValue &value)
{
    // QJsonValue reports every number as Double; its CBOR form tells the whole numbers that fit
    // 64 bits (written 1, 1.0 or 1e0 alike) from fractions and larger numbers.
    return value.isDouble() && QCborValue::fromJsonValue(value).isInteger();
}

} // namespace ostrane::json
