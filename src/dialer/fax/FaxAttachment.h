#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace ostrane {

/// One file attached to a fax; identified by `id`.
struct FaxAttachment {
    QUuid id;
    /// The file's name as shown.
    QString name;
    QByteArray data;
    /// When the file last changed, if known.
    std::optional<QDateTime> modified;
    bool operator==(const FaxAttachment &) const = default;
};

} // namespace ostrane
