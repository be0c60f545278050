#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostrane {

/// Document bytes being produced for a fax, with the error that stopped them, if any.
struct FaxOutput {
    QByteArray data;
    std::optional<QString> error;
    /// Fixed when the output is made.
    const qint64 limit = 0;
};

} // namespace ostrane
