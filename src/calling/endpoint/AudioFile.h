#pragma once

#include "foundation/json/FieldHash.h"
#include "foundation/json/JsonCodec.h"

#include <QHash>
#include <QString>

#include <optional>

namespace ostrane {

/// One audio file of the account (GET audio-files).
struct AudioFile {
    QString id;
    /// Shown as "Untitled" by the picker when empty.
    QString name;
    QString type;
    QString format;
    qint64 size_bytes = 0;
    std::optional<double> duration_seconds;
    QString object_key;
    QString created_at;
    std::optional<QString> tts_vendor;
    std::optional<QString> tts_voice_id;
    std::optional<QString> tts_voice_name;
    std::optional<QString> tts_text;
    std::optional<QString> tts_language;
    std::optional<QString> original_filename;
    std::optional<QString> preview_object_key;
    /// The copy prepared for calls; without it the file cannot be dropped into a call.
    std::optional<QString> phone_object_key;
    std::optional<QString> updated_at;
    std::optional<QString> recorded_on;
    std::optional<QString> added_by_name;

    /// A copy prepared for calls exists (present and not empty).
    bool hasPhoneAudio() const { return phone_object_key && !phone_object_key->isEmpty(); }

    bool operator==(const AudioFile &) const = default;
};
OSTRANE_JSON_RECORD(AudioFile, id, name, type, format, size_bytes, duration_seconds, object_key, created_at, tts_vendor,
                    tts_voice_id, tts_voice_name, tts_text, tts_language, original_filename, preview_object_key,
                    phone_object_key, updated_at, recorded_on, added_by_name)

/// Equal files hash alike.
inline size_t qHash(const AudioFile &file, size_t seed = 0)
{
    return json::hashFields(file, seed);
}

} // namespace ostrane
