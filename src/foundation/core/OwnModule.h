#pragma once

#include <QLibrary>
#include <QString>

namespace ostrane {

/// The app's own modules: libraries of ours beside the executable, of the same build, loaded
/// when first needed (the rest of the app after the first frame, the media module with the first
/// call). Each exports `ostrane_module_build`, the build it belongs to.
namespace own_module {

struct Entry {
    /// The entry point, or nothing when the module cannot be used.
    QFunctionPointer function = nullptr;
    /// Why not, naming the module and its file.
    QString error;
};

/// The entry point `entryName` of the module file `path` (that file alone: no search of the
/// library path, which outside settings could steer). `what` names the module in errors ("media
/// module"). A missing file, one that does not load, one without the module's entry points and a
/// module of another build are errors. `hints` as QLibrary takes them (ExportExternalSymbolsHint
/// offers the module's symbols to the modules loaded after it). Loading again finds it loaded.
Entry load(const QString &what, const QString &path, const char *entryName, QLibrary::LoadHints hints = {});

} // namespace own_module

} // namespace ostrane
