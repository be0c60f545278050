#pragma once

#include "dialer/entries/DialerMark.h"
#include "dialer/entries/RecentFacts.h"

#include <QString>

#include <optional>

namespace ostrane::Dialer {

/// One row of the dialer's lists and matches: a recent call, a person, a ring group or a star
/// code, with the number it dials.
struct Entry {
    enum class Kind { recent, person, group, code };

    /// Unique within a list: "person:" + extension, "group:" + number, "recent:" + numberKey,
    /// "code:" + code; contacts have keys of their own ("contact:", "device:").
    QString key;
    Kind kind = Kind::person;
    /// What calling the entry dials.
    QString number;
    /// The person's or group's own name; empty when the row has none.
    QString name;
    QString title;
    /// May be empty.
    QString detail;
    /// A remark such as "Do not disturb".
    std::optional<QString> note;
    /// What matched the typed text; set only by the match list.
    std::optional<Mark> mark;
    /// The call behind a recent row.
    std::optional<RecentFacts> call;
    /// Where a match came from: "Coworker", "On this computer", "Shared".
    std::optional<QString> source;

    bool operator==(const Entry &) const = default;
};

} // namespace ostrane::Dialer
