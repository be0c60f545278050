#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace ostrane {

/// The answer of the voicemail-drop preparation (POST calls/<id>/voicemail-drop/prepare).
struct VoicemailDropReady {
    /// Sent back as `version` of the drop request.
    QString version;
    QString name;
    std::optional<double> seconds;

    bool operator==(const VoicemailDropReady &) const = default;
};
OSTRANE_JSON_RECORD(VoicemailDropReady, version, name, seconds)

} // namespace ostrane
