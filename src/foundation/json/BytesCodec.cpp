/*
 * Carries raw bytes through JSON as base64 text, refusing other input with DecodeError.
 */
#include "foundation/json/BytesCodec.h"

namespace ostrane::json {

QByteArray Codec<QByteArray>::decode(const QJsonValue &value)
{
    if (!value.isString())
        failType("base64 text", value);
    // Without the abort flag Qt skips invalid characters and returns whatever bytes remain.
    auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw DecodeError(QStringLiteral("not base64 text"));
    return std::move(*decoded);
}

QJsonValue Codec<QByteArray>::encode(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace ostrane::json
