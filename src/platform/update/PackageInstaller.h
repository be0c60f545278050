#pragma once

#include <QString>

#include <functional>

namespace ostrane {

/// The desktop's installer of software packages, handed one verified package file.
class PackageInstaller
{
public:
    enum class Outcome { installed, noInstaller, notAllowed, cancelled, failed };
    struct Result {
        Outcome outcome = Outcome::failed;
        /// The installer's own words for a failure; empty otherwise.
        QString detail;
    };

    virtual ~PackageInstaller() = default;
    /// Installs the package at `path` and reports once, on the main thread.
    virtual void install(const QString &path, std::function<void(Result)> done) = 0;
};

/// The desktop's software installer on the session bus (the PackageKit session interface that
/// software centres serve): it asks the person, and for privileges, itself.
class PackageKitInstaller : public PackageInstaller
{
public:
    void install(const QString &path, std::function<void(Result)> done) override;
    /// The outcome an error of the installer's reply stands for.
    static Outcome outcomeOfError(const QString &errorName);
};

} // namespace ostrane
