#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrane {

/// What marking a call handled gave back: the caller's number as the server wrote it, and the
/// time of the mark (none when the server's timestamp does not read).
struct HandledMark {
    QString number;
    std::optional<QDateTime> at;
    bool operator==(const HandledMark &) const = default;
};

} // namespace ostrane
