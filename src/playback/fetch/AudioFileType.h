#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostrane {

/// The file types a recording comes in, named by their file extensions ("wav", "mp3", "ogg",
/// "opus", "flac", "m4a", "aac", "webm"). Pure.
namespace AudioFileType {

/// The type of a download: what its first bytes say, else what its Content-Type says; none when
/// neither names an audio type.
std::optional<QString> of(const QByteArray &bytes, const QByteArray &contentType);

/// Whether the extension (no dot, any case) is one of a recording's types; "oga" counts as Ogg.
bool isAudioExtension(const QString &extension);

/// Whether a file named with that extension reads as the type: "oga" and "ogg" are one
/// container, which holds Opus as well.
bool fits(const QString &extension, const QString &type);

} // namespace AudioFileType

} // namespace ostrane
