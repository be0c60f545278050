#pragma once

#include "calling/realtime/RealtimeProtocolMessage.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace ostrane {

/// One message of a MESSAGE frame, its data decoded. The encodings the client knows ("json",
/// "base64", "utf8") are undone right to left; one it cannot undo (a cipher, a delta) stops
/// the decoding and stays in `encoding`, with the data as far as it got.
struct RealtimeMessage {
    QString id;
    QString name;
    /// Text, a JSON object or array, a number or a truth value; null for none or binary data.
    QJsonValue data;
    /// The data when it is binary (after "base64" without "utf8").
    QByteArray binary;
    /// What is left of the encoding; empty when the data is fully decoded.
    QString encoding;
    QString clientId;
    QString connectionId;
    qint64 timestamp = 0;

    /// Reads element `index` of the frame's messages; DecodeError when it is not a message
    /// (a member of the wrong type, data that does not match its encoding). Missing id,
    /// connection id and time stamp come from the frame.
    static RealtimeMessage fromJson(const QJsonValue &value, const RealtimeProtocolMessage &frame, qsizetype index);
    /// The data as a JSON object: the object itself, or text that parses to one; else empty.
    std::optional<QJsonObject> dataObject() const;
};

} // namespace ostrane
