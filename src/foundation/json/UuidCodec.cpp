/*
 * Reads a UUID from JSON only when its text has the exact dashed shape, and writes it as
 * upper-case text without braces, so either letter case read in leaves in one form.
 */
#include "foundation/json/UuidCodec.h"

namespace ostrane::json {

namespace {

bool isUuidText(QStringView text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return false;
    }
    return true;
}

} // namespace

QUuid Codec<QUuid>::decode(const QJsonValue &value)
{
    const QString text = Codec<QString>::decode(value);
    // QUuid::fromString also takes braces and returns a null UUID for text it can't parse, so the
    // shape is checked first.
    if (!isUuidText(text))
        throw DecodeError(QStringLiteral("not a UUID"));
    return QUuid::fromString(text);
}

QJsonValue Codec<QUuid>::encode(const QUuid &uuid)
{
    return uuidText(uuid);
}

QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace ostrane::json
