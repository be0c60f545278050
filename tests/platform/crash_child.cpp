// A program that installs the crash handler and then crashes as its second argument says
// ("fault": a write to an unmapped address; "abort"), leaving its report in the first
// argument's folder.

#include "platform/crash/CrashHandler.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

[[gnu::noinline]] void crashChildFault()
{
    *reinterpret_cast<volatile int *>(std::uintptr_t(8)) = 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    const bool installed = ostrane::CrashHandler::install(QString::fromLocal8Bit(argv[1]),
                                                          {.appVersion = QStringLiteral("1.2.0"),
                                                           .build = QStringLiteral("77"),
                                                           .bundleID = QStringLiteral("app.ostrane.tests"),
                                                           .executable = QStringLiteral("ostrane-crash-child")});
    if (!installed)
        return 3;
    if (std::strcmp(argv[2], "abort") == 0)
        std::abort();
    crashChildFault();
    return 0;
}
