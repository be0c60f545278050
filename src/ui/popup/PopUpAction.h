#pragma once

#include <QString>

#include <functional>

namespace ostrane {

/// A command row shown after a choice list's choices; `identifier` is its accessibility
/// identifier and its identity.
struct PopUpAction {
    QString title;
    QString identifier;
    std::function<void()> perform;
};

} // namespace ostrane
