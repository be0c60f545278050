#pragma once

#include <QString>

namespace ostrane {

class BundleInfo;

/// Writes a crash report when the process dies of a fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
/// SIGTRAP) or aborts (SIGABRT), then lets the signal take its default course.
///
/// The report is one file "<executable>-<seconds>-<pid>.ips" in the reports folder: a JSON header
/// line (app_version, build_version, os_version, bundleID, bug_type "309"), then a JSON body
/// (modelCode, exception with type and signal, the crashing thread's frames as image index and
/// offset, and usedImages with each loaded image's name and GNU build id). Everything the
/// handler needs is prepared by install(); the handler itself only makes system calls that are
/// safe in a signal handler, reads /proc/self/maps and the images' own headers in memory, and
/// renames the finished file into place, so a reader never sees half a report.
class CrashHandler
{
public:
    struct Identity {
        QString appVersion;
        QString build;
        QString bundleID;
        /// The file-name prefix of the reports (the bundle's executable name).
        QString executable;
    };

    /// Installs the handler once per process (a later call changes nothing and returns false).
    /// `folder` must exist; reports go there. False when the handler could not be installed.
    static bool install(const QString &folder, const Identity &identity);
    /// The application's identity from its bundle (short version, build, identifier, executable).
    static Identity identityOf(const BundleInfo &bundle);
    /// The reports folder of this user: "crash-reports" in the application's folder below the
    /// state folder ($XDG_STATE_HOME, else ~/.local/state), made private when missing.
    static QString folderFor(const QString &bundleID);
};

} // namespace ostrane
