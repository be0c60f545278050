#pragma once

#include "shell/state/MacShell.h"

#include <QUrl>

namespace ostrane {

/// The screens that the main window shows, by the QML file that draws each; every section has
/// one. A screen's root declares, as properties, the window's objects it uses; ScreenLoader
/// gives it each of them by type.
namespace SectionScreens {

/// The pane of the section.
QUrl of(MacShell::Section section);
/// The full call screen, shown in the pane's place while a call is on screen.
QUrl callScreen();

} // namespace SectionScreens

} // namespace ostrane
