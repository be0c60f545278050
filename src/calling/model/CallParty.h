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

    /// The one rule by which a number and an optional name become a party: the name, with the
    /// formatted number as detail, when the name is present, not empty and neither the number
    /// as given nor its display form; otherwise the formatted number alone (the empty text when
    /// there is no number). Never a note; the name is not trimmed. Pure.
    static CallParty forNumber(const std::optional<QString> &number, const std::optional<QString> &name);

    bool operator==(const CallParty &) const = default;
};

} // namespace ostrane
