#pragma once

#include "shell/state/MacShell.h"

#include <QString>

#include <variant>

namespace ostrane {

/// One row of the quick jump, identified by `id`, with what opening it does.
struct JumpResult {
    /// Dial the text.
    struct Dial {
        QString text;
        bool operator==(const Dial &) const = default;
    };
    /// Open the text thread.
    struct Thread {
        QString id;
        bool operator==(const Thread &) const = default;
    };
    using Action = std::variant<Dial, Thread, MacShell::Section>;

    /// "number", "entry:<key>", "thread:<id>" or "section:<title>".
    QString id;
    /// "Number", "Recent", "Person", "Contact", "Group", "Code", "Thread" or "Section".
    QString kind;
    QString title;
    QString detail;
    Action action;

    bool operator==(const JumpResult &) const = default;
};

} // namespace ostrane
