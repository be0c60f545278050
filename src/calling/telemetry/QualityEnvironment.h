#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostrane {

class BundleInfo;

/// What the finish step of a quality report says about the application and the machine:
/// marketing version, build, operating system and hardware model.
struct QualityEnvironment {
    /// This process: the bundle's CFBundleShortVersionString and CFBundleVersion, the system's
    /// version text and the hardware model.
    static QualityEnvironment current();
    static QualityEnvironment fromBundle(const BundleInfo &bundle);

    /// The machine's hardware model, read once per process (also when it could not be read).
    static std::optional<QString> deviceModel();
    /// The model from the raw bytes the system gives: text up to the first zero byte, invalid
    /// UTF-8 replaced, the line break the kernel adds removed, at most 64 characters; nothing
    /// when empty.
    static std::optional<QString> modelFromBytes(const QByteArray &raw);

    std::optional<QString> app;
    std::optional<QString> build;
    std::optional<QString> os;
    std::optional<QString> device;
};

} // namespace ostrane
