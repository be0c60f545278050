#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

namespace ostrane {

/// One image chosen for a text before it is sent; made by the app, never decoded.
struct MessageImage {
    QUuid id;
    /// The file name.
    QString name;
    QString mimeType;
    QByteArray data;
    bool operator==(const MessageImage &) const = default;
};

} // namespace ostrane
