#pragma once

#include <QString>

#include <optional>

namespace ostrane {

/// What is shown for the other party of a call.
struct CallParty {
    /// The line shown first: a name, or the formatted number when no name is known.
    QString name;
    /// A second line, such as the formatted number.
    std::optional<QString> detail;
    std::optional<QString> note;

    bool operator==(const CallParty &) const = default;
};

} // namespace ostrane
