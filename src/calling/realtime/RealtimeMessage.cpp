/*
 * Turns one raw element of a frame's messages into a RealtimeMessage and peels off its encoding
 * step by step. fromJson reads the typed members through WireMessage, fills gaps from the frame,
 * then lets undo work on the data from the last encoding step back to the first. Between steps the
 * payload sits either in the JSON value or in the byte array, and a flag says which.
 */
#include "calling/realtime/RealtimeMessage.h"

#include <QJsonDocument>
#include <QStringList>

namespace ostrane {

namespace {

// Holds the members of a fixed type; data can be any JSON value, so fromJson takes it from the
// object itself.
struct WireMessage {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> encoding;
    std::optional<QString> clientId;
    std::optional<QString> connectionId;
    std::optional<qint64> timestamp;
};
OSTRANE_JSON_RECORD(WireMessage, id, name, encoding, clientId, connectionId, timestamp)

/// Undoes one step of the encoding; false when the step is unknown or does not fit the data.
bool undo(const QString &step, QJsonValue &data, QByteArray &binary, bool &isBinary)
{
    if (step == u"base64") {
        if (isBinary || !data.isString())
            throw DecodeError(QStringLiteral("base64 data is not text"));
        const auto decoded =
            QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw DecodeError(QStringLiteral("data is not base64"));
        // The bytes move to binary and data turns null, so a later utf8 or json step reads them
        // from there.
        binary = *decoded;
        data = QJsonValue();
        isBinary = true;
        return true;
    }
    if (step == u"utf8") {
        if (isBinary) {
            data = QString::fromUtf8(binary);
            binary.clear();
            isBinary = false;
        } else if (!data.isString()) {
            throw DecodeError(QStringLiteral("utf8 data is not text"));
        }
        return true;
    }
    if (step == u"json") {
        const QByteArray text = isBinary ? binary : data.toString().toUtf8();
        if (!isBinary && !data.isString())
            throw DecodeError(QStringLiteral("json data is not text"));
        QJsonParseError error;
        // Wrapped in an array, so that any JSON value (not only objects and arrays) parses.
        const QJsonDocument document = QJsonDocument::fromJson('[' + text + ']', &error);
        // Inside the added brackets the text 1,2 would parse as two elements and empty text as
        // none; the size check rejects both.
        if (error.error != QJsonParseError::NoError || document.array().size() != 1)
            throw DecodeError(QStringLiteral("data is not JSON"));
        data = document.array().at(0);
        binary.clear();
        isBinary = false;
        return true;
    }
    return false;
}

} // namespace

RealtimeMessage RealtimeMessage::fromJson(const QJsonValue &value, const RealtimeProtocolMessage &frame,
                                          qsizetype index)
{
    const auto wire = json::decode<WireMessage>(value);
    RealtimeMessage message;
    // An element without its own id gets the frame's id and its position: frame abc and index 2
    // give abc:2.
    message.id = wire.id.value_or(QStringLiteral("%1:%2").arg(frame.id.value_or(QString())).arg(index));
    message.name = wire.name.value_or(QString());
    message.clientId = wire.clientId.value_or(QString());
    message.connectionId = wire.connectionId.value_or(frame.connectionId.value_or(QString()));
    message.timestamp = wire.timestamp.value_or(frame.timestamp.value_or(0));
    message.data = value.toObject().value(u"data");
    if (message.data.isUndefined())
        message.data = QJsonValue();

    QStringList steps = wire.encoding.value_or(QString()).split(u'/', Qt::SkipEmptyParts);
    bool isBinary = false;
    // With json/cipher/base64, base64 is undone, cipher is unknown and ends the loop, and
    // json/cipher remains. A known step whose data does not fit throws instead.
    while (!steps.isEmpty() && undo(steps.last(), message.data, message.binary, isBinary))
        steps.removeLast();
    message.encoding = steps.join(u'/');
    return message;
}

std::optional<QJsonObject> RealtimeMessage::dataObject() const
{
    if (data.isObject())
        return data.toObject();
    if (data.isString()) {
        const QJsonDocument document = QJsonDocument::fromJson(data.toString().toUtf8());
        if (document.isObject())
            return document.object();
    }
    return std::nullopt;
}

} // namespace ostrane
