#pragma once

#include "shell/state/MacShell.h"

#include <QList>
#include <QString>

namespace ostrane {

/// How each section of the main window is reached: its rail symbol, its keyboard shortcut and
/// its accessibility identifier. The rail, the window's shortcuts and the quick jump all read
/// this one table. Every shortcut holds Ctrl.
namespace RailSections {

/// The sections of the rail's upper group, numbered from 1: Phone to Team. Settings sits
/// apart at the rail's foot.
QList<MacShell::Section> numbered();
/// The symbol drawn for the section.
QString symbol(MacShell::Section section);
/// "Ctrl+" and the 1-based position among the numbered sections; "Ctrl+," for Settings.
QString shortcut(MacShell::Section section);
/// "section" followed by the section's title ("sectionCalls").
QString identifier(MacShell::Section section);

} // namespace RailSections

} // namespace ostrane
