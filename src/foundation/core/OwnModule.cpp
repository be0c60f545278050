/*
 * Opens a library and hands out its entry point only if the file exists, loads, has both symbols
 * and reports this app's build text; otherwise the Entry carries an error and a null function.
 */
#include "foundation/core/OwnModule.h"

#include "foundation/core/ModuleBuild.h"

#include <QFileInfo>

#include <cstring>

namespace ostrane::own_module {

Entry load(const QString &what, const QString &path, const char *entryName, QLibrary::LoadHints hints)
{
    if (!QFileInfo::exists(path))
        return {.error = u"The %1 %2 is missing."_qs.arg(what, path)};
    QLibrary library(path);
    library.setLoadHints(hints);
    if (!library.load())
        return {.error = u"The %1 %2 could not be loaded: %3"_qs.arg(what, path, library.errorString())};
    using BuildEntry = const char *(*)();
    const auto build = reinterpret_cast<BuildEntry>(library.resolve("ostrane_module_build"));
    const QFunctionPointer entry = library.resolve(entryName);
    if (!build || !entry)
        return {.error = u"The file %1 is not the %2."_qs.arg(path, what)};
    if (std::strcmp(build(), kModuleBuild) != 0) {
        return {.error = u"The %1 %2 belongs to another build (%3; this app is %4)."_qs.arg(
                    what, path, QString::fromUtf8(build()), QString::fromUtf8(kModuleBuild))};
    }
    // QLibrary's destructor does not unload the library, so the pointer stays valid after the
    // local object is gone.
    return {.function = entry};
}

} // namespace ostrane::own_module
