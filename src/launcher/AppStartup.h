#pragma once

namespace ostrane {

/// Process-wide settings that must be in place around the creation of the application object.
namespace AppStartup {

/// Before QApplication: on Linux the app runs on X11 (XWayland under Wayland), which the global
/// hot keys and the always-on-top call card need. An explicit QT_QPA_PLATFORM (tests use
/// "offscreen") is respected, and a machine without an X display keeps Qt's own choice.
/// Qt Quick draws with its software renderer unless QT_QUICK_BACKEND or QSG_RHI_BACKEND says otherwise.
/// Large blocks of memory go back to the system as they are freed. The controls' style is Basic.
void prepareProcess();

/// After QApplication: the names that QSettings and the desktop read. The fonts
/// (AfterFirstFrame) and the window's icon (DunmarraMacApp) follow the window's first frame.
void describeApplication();

} // namespace AppStartup
} // namespace ostrane
