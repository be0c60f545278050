#pragma once

#include "foundation/json/RawValues.h"

#include <QHashFunctions>
#include <QString>

namespace ostrane {

/// What a star code of the phone system switches; identified by its raw value ("forward_on" …:
/// rawValue, fromRawValue, allCases).
enum class FeatureCodeAction {
    voicemail,
    forwardOn,
    forwardOff,
    dndToggle,
    dndOn,
    dndOff,
    blockLastCaller,
    manageRecording
};

[[maybe_unused]] inline auto ostraneJsonEnumTexts(const FeatureCodeAction *)
{
    using A = FeatureCodeAction;
    return std::array{std::pair<A, std::string_view>{A::voicemail, "voicemail"},
                      std::pair<A, std::string_view>{A::forwardOn, "forward_on"},
                      std::pair<A, std::string_view>{A::forwardOff, "forward_off"},
                      std::pair<A, std::string_view>{A::dndToggle, "dnd_toggle"},
                      std::pair<A, std::string_view>{A::dndOn, "dnd_on"},
                      std::pair<A, std::string_view>{A::dndOff, "dnd_off"},
                      std::pair<A, std::string_view>{A::blockLastCaller, "block_last_caller"},
                      std::pair<A, std::string_view>{A::manageRecording, "manage_recording"}};
}

/// Equal cases hash alike: the raw value is what is hashed.
inline size_t qHash(FeatureCodeAction action, size_t seed = 0)
{
    return qHash(rawValue(action), seed);
}

} // namespace ostrane
