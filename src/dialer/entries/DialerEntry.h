#pragma once

#include <QString>

#include <optional>

namespace ostrane::Dialer {

/// One row of the dialer's lists and matches: a recent call, a person, a ring group or a star
/// code, with the number it dials.
struct Entry {
    enum class Kind { recent, person, group, code };

    /// Unique among the lists' entries.
    QString key;
    Kind kind = Kind::person;
    /// What picking the entry dials.
    QString number;
    QString title;
    QString detail;
    std::optional<QString> note;
    /// Where a person comes from: "Coworker" for the company directory.
    std::optional<QString> source;

    bool operator==(const Entry &) const = default;
};

} // namespace ostrane::Dialer
